/*
 * Networking over ENet: IPv4 name resolution, address text, and CHost, which wraps one ENetHost.
 * Impl gives each ENet peer a small integer handle, stores it in the peer's `data` field and keeps
 * a handle-to-peer map, so callers never see ENet pointers. Service drains ENet's event queue into
 * Events keyed by those handles. Raw datagrams on the same socket reach the installed handler
 * through ENet's intercept hook, which finds its Impl in a static map keyed by host. Initialize
 * runs lazily from Resolve and Create.
 */
#include "platform/Platform_Net.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>
#include <map>

namespace platform::net {

namespace {

// ENet keeps addresses in network byte order.
ENetAddress ToEnet(const Address& a) {
  ENetAddress e;
  // Only the host is byte-swapped; the port is copied unchanged in both directions.
  e.host = htonl(a.ip);
  e.port = a.port;
  return e;
}
Address FromEnet(const ENetAddress& e) { return Address{ntohl(e.host), e.port}; }

// Channel 0 carries the reliable packets, channel 1 the others, so that a
// lost unreliable packet never holds up a reliable one.
constexpr size_t kChannels = 2;

}  // namespace

bool Initialize() {
  // enet_initialize runs once per process; a failure is remembered, so every later call also
  // fails.
  static const bool ok = enet_initialize() == 0;
  return ok;
}

std::optional<uint32_t> Resolve(const std::string& host) {
  if (!Initialize()) return std::nullopt;
  in_addr parsed{};
  if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) return ntohl(parsed.s_addr);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  uint32_t ip = 0;
  // The first IPv4 entry wins; entries of any other family are skipped.
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    sockaddr_in sin;
    std::memcpy(&sin, a->ai_addr, sizeof sin);
    ip = ntohl(sin.sin_addr.s_addr);
    break;
  }
  freeaddrinfo(found);
  if (ip == 0) return std::nullopt;
  return ip;
}

std::string IpText(uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." + std::to_string((ip >> 8) & 255) +
         "." + std::to_string(ip & 255);
}

std::string LocalAddressText() {
  char name[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminating zero even if the name is cut
  // short.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  const std::optional<uint32_t> ip = Resolve(name);
  return ip ? IpText(*ip) : "";
}

struct CHost::Impl {
  ENetHost* host = nullptr;
  std::map<PeerHandle, ENetPeer*> peers;
  // Handles start at 1 because 0 is what HandleOf reads from a peer whose `data` is null.
  PeerHandle nextHandle = 1;
  uint32_t timeoutMs = 5000;
  DatagramHandler datagrams;

  ~Impl() {
    if (!host) return;
    // Unregistering first means Intercept can no longer reach this Impl; the flush sends the
    // disconnect notices before the host is destroyed.
    Owners().erase(host);
    for (auto& [handle, peer] : peers) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(host);
    enet_host_destroy(host);
  }

  PeerHandle Adopt(ENetPeer* peer) {
    const PeerHandle handle = nextHandle++;
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
    peers[handle] = peer;
    // The peer's timeout bounds are half and all of timeoutMs: 5000 gives 2500 and 5000.
    enet_peer_timeout(peer, 0, timeoutMs / 2, timeoutMs);
    return handle;
  }
  static PeerHandle HandleOf(const ENetPeer* peer) {
    return static_cast<PeerHandle>(reinterpret_cast<uintptr_t>(peer->data));
  }
  ENetPeer* Find(PeerHandle handle) const {
    auto it = peers.find(handle);
    return it == peers.end() ? nullptr : it->second;
  }

  // The host has no field for its owner: the owners by host.
  static std::map<const ENetHost*, Impl*>& Owners() {
    static std::map<const ENetHost*, Impl*> owners;
    return owners;
  }

  // ENet hands every datagram that arrives to this first; the ones the
  // handler claims go no further.
  static int Intercept(ENetHost* host, ENetEvent*) {
    auto it = Owners().find(host);
    Impl* self = it == Owners().end() ? nullptr : it->second;
    if (!self || !self->datagrams) return 0;
    return self->datagrams(FromEnet(host->receivedAddress), host->receivedData, host->receivedDataLength) ? 1 : 0;
  }
};

CHost::CHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CHost::~CHost() = default;

std::unique_ptr<CHost> CHost::Create(uint16_t port, const HostLimits& limits) {
  if (!Initialize()) return nullptr;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* host = enet_host_create(&address, limits.peers, kChannels, 0, 0);
  if (!host) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->host = host;
  impl->timeoutMs = limits.timeoutMs;
  host->maximumPacketSize = limits.largestPacket;
  host->maximumWaitingData = limits.waitingData;
  host->intercept = &Impl::Intercept;
  // Registered before the host is handed out, so Intercept finds its owner from the first Service
  // on.
  Impl::Owners()[host] = impl.get();
  // Broadcast is enabled so SendDatagram can reach broadcast addresses.
  enet_socket_set_option(host->socket, ENET_SOCKOPT_BROADCAST, 1);
  return std::unique_ptr<CHost>(new CHost(std::move(impl)));
}

uint16_t CHost::Port() const {
  ENetAddress bound;
  // The bound address shows the port the system picked when 0 was requested; if it cannot be read,
  // the requested port is returned.
  if (enet_socket_get_address(impl_->host->socket, &bound) != 0) return impl_->host->address.port;
  return bound.port;
}

std::optional<PeerHandle> CHost::Connect(const Address& to) {
  const ENetAddress address = ToEnet(to);
  ENetPeer* peer = enet_host_connect(impl_->host, &address, kChannels, 0);
  if (!peer) return std::nullopt;
  const PeerHandle handle = impl_->Adopt(peer);
  // Flushing sends the connection request now instead of at the next Service.
  enet_host_flush(impl_->host);
  return handle;
}

bool CHost::Send(PeerHandle handle, const std::vector<uint8_t>& data, bool reliable) {
  ENetPeer* peer = impl_->Find(handle);
  if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return false;
  ENetPacket* packet =
      enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  if (!packet) return false;
  if (enet_peer_send(peer, reliable ? 0 : 1, packet) != 0) {
    // The packet is destroyed here when enet_peer_send fails.
    enet_packet_destroy(packet);
    return false;
  }
  enet_host_flush(impl_->host);
  return true;
}

void CHost::Disconnect(PeerHandle handle) {
  ENetPeer* peer = impl_->Find(handle);
  if (!peer) return;
  enet_peer_disconnect_now(peer, 0);
  // With `data` cleared, a later ENet disconnect event for this peer reads handle 0 in Service and
  // is not reported.
  peer->data = nullptr;
  impl_->peers.erase(handle);
}

std::optional<Address> CHost::PeerAddress(PeerHandle handle) const {
  const ENetPeer* peer = impl_->Find(handle);
  if (!peer) return std::nullopt;
  return FromEnet(peer->address);
}

bool CHost::Connected(PeerHandle handle) const {
  const ENetPeer* peer = impl_->Find(handle);
  return peer && peer->state == ENET_PEER_STATE_CONNECTED;
}

void CHost::Service(std::vector<Event>& out, uint32_t waitMs) {
  ENetEvent e;
  uint32_t wait = waitMs;
  while (enet_host_service(impl_->host, &e, wait) > 0) {
    // Only the first service call waits up to waitMs; later calls pass 0, so the loop ends once
    // the queue is empty.
    wait = 0;
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        // Connections we started already have a handle; others are new.
        PeerHandle handle = Impl::HandleOf(e.peer);
        // Incoming connections, and peers whose handle is no longer in the map, get a fresh
        // handle.
        if (handle == 0 || !impl_->Find(handle)) handle = impl_->Adopt(e.peer);
        out.push_back(Event{Event::Kind::Connected, handle, {}});
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerHandle handle = Impl::HandleOf(e.peer);
        if (handle != 0 && impl_->Find(handle)) {
          impl_->peers.erase(handle);
          out.push_back(Event{Event::Kind::Disconnected, handle, {}});
        }
        // Cleared even for unknown peers, so a reused ENet peer slot starts with no handle.
        e.peer->data = nullptr;
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const PeerHandle handle = Impl::HandleOf(e.peer);
        if (handle != 0 && impl_->Find(handle))
          out.push_back(Event{Event::Kind::Received, handle,
                              std::vector<uint8_t>(e.packet->data, e.packet->data + e.packet->dataLength)});
        // The payload is copied before this; packets from unknown peers are destroyed without
        // being reported.
        enet_packet_destroy(e.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

void CHost::SetDatagramHandler(DatagramHandler handler) { impl_->datagrams = std::move(handler); }

bool CHost::SendDatagram(const Address& to, const std::vector<uint8_t>& data) {
  const ENetAddress address = ToEnet(to);
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(data.data());
  buffer.dataLength = data.size();
  // The datagram goes out raw on the host's socket, bypassing ENet's protocol; a negative result
  // from the send counts as failure.
  return enet_socket_send(impl_->host->socket, &address, &buffer, 1) >= 0;
}

}  // namespace platform::net
