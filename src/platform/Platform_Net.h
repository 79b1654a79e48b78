// The network under the multiplayer functions: IPv4 addresses, and hosts
// that keep connections to peers over UDP with reliable and unreliable
// packets (ENet underneath). A host also takes plain datagrams on its own
// port, which is how sessions are searched for on the local network.
//
// Nothing here waits unless asked to: Service hands over what has arrived
// and returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

// An IPv4 address in host byte order and a port.
struct Address {
  uint32_t ip = 0;
  uint16_t port = 0;
  bool operator==(const Address&) const = default;
};
constexpr uint32_t kLoopback = 0x7F000001u;
constexpr uint32_t kBroadcast = 0xFFFFFFFFu;

// Starts the network library once; false when it cannot be used.
bool Initialize();
// The IPv4 address of a host name or dotted address; nothing when it
// cannot be found.
std::optional<uint32_t> Resolve(const std::string& host);
// Dotted decimal.
std::string IpText(uint32_t ip);
// The first IPv4 address of this machine's host name, or "".
std::string LocalAddressText();

// A connected peer of a host, valid until its Disconnected event (or until
// Disconnect is called); handles are never reused by a host.
using PeerHandle = uint32_t;

struct Event {
  enum class Kind { Connected, Disconnected, Received };
  Kind kind = Kind::Received;
  PeerHandle peer = 0;
  std::vector<uint8_t> data;  // what arrived, for Received
};

// Limits that protect a host from its peers.
struct HostLimits {
  size_t peers = 64;
  size_t largestPacket = 64 * 1024;       // larger packets are refused by the transport
  size_t waitingData = 1024 * 1024;       // per peer, before its packets are dropped
  uint32_t timeoutMs = 5000;              // a peer silent this long is disconnected
};

class CHost {
public:
  // A host on `port` of every interface (0: a free port); nothing when the
  // port cannot be had.
  static std::unique_ptr<CHost> Create(uint16_t port, const HostLimits& limits = {});
  ~CHost();
  CHost(const CHost&) = delete;
  CHost& operator=(const CHost&) = delete;

  uint16_t Port() const;
  // Starts a connection; its Connected (or Disconnected) event comes from
  // Service.
  std::optional<PeerHandle> Connect(const Address& to);
  // Queues a packet for the peer and sends it at once; false when the
  // peer is unknown or the packet cannot be queued.
  bool Send(PeerHandle peer, const std::vector<uint8_t>& data, bool reliable);
  // Says goodbye at once and forgets the peer; no event follows.
  void Disconnect(PeerHandle peer);
  std::optional<Address> PeerAddress(PeerHandle peer) const;
  bool Connected(PeerHandle peer) const;
  // Handles what has arrived, waiting up to `waitMs` for the first event;
  // appends the events.
  void Service(std::vector<Event>& out, uint32_t waitMs = 0);
  // Plain datagrams to this host's port that `handler` claims never reach
  // the connections; it gets the sender as the network saw it.
  using DatagramHandler = std::function<bool(const Address& from, const uint8_t* data, size_t size)>;
  void SetDatagramHandler(DatagramHandler handler);
  // Sends one plain datagram from this host's port (broadcast allowed).
  bool SendDatagram(const Address& to, const std::vector<uint8_t>& data);

  struct Impl;

private:
  explicit CHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
