// The connection of the multiplayer functions: which kind it is and, for
// TCP/IP, the address text "host" or "host:port" that it was made with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dplay {

enum ConnectionKind : int32_t { kNoConnection = 0, kIpx = 1, kTcpip = 2, kModem = 3, kSerial = 4 };

// The port sessions use when the address names none.
constexpr uint16_t kDefaultPort = 6510;

struct RTcpipAddress {
  std::string host;  // empty: search the local network
  uint16_t port = kDefaultPort;
};
// Splits the address at its last ":"; the digits after it are the port (1
// to 65535). Nothing when they are not.
std::optional<RTcpipAddress> ParseTcpipAddress(const std::string& text);

}  // namespace dplay
