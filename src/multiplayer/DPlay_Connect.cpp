/*
 * Turns TCP/IP address text into a host and port, keeping the default port when the text has no
 * colon.
 */
#include "multiplayer/DPlay_Connect.h"

namespace dplay {

std::optional<RTcpipAddress> ParseTcpipAddress(const std::string& text) {
  RTcpipAddress out;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    out.host = text;
    return out;
  }
  out.host = text.substr(0, colon);
  const std::string digits = text.substr(colon + 1);
  // Five digits at most keep the sum within 99999, so it cannot overflow before the range check;
  // "host:" with no digits fails.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  uint32_t port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  out.port = static_cast<uint16_t>(port);
  return out;
}

}  // namespace dplay
