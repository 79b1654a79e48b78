// Two processes on the loopback address exchange messages, once through the
// runner's multiplayer sessions and once through plain ENet doing the same:
// round trips of one guaranteed message, and a burst of guaranteed
// messages answered once all have arrived. Only the exchanges are timed:
// starting the processes and setting up the session or connection are not.
//
//   bench_net ours-host PORT         bench_net ours-join PORT ROUNDS BURST
//   bench_net plain-host PORT        bench_net plain-join PORT ROUNDS BURST
//
// The joining side prints "round_trip_us <mean> messages_per_second <rate>".
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "multiplayer/DPlay_Main.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kPing = 1, kBurst = 2, kDone = 3, kQuit = 4;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void Report(double roundTripSeconds, int rounds, double burstSeconds, int burst) {
  std::printf("round_trip_us %.1f messages_per_second %.0f\n", roundTripSeconds / rounds * 1e6, burst / burstSeconds);
}

// ---------------------------------------------------------------- the runner's sessions

int OursHost(const std::string& port) {
  dplay::CMultiplayer m;
  if (!m.InitTcpip("127.0.0.1:" + port) || !m.CreateSession("bench", 2, "host")) return 1;
  int burst = 0;
  for (;;) {
    if (!m.Receive(0)) continue;
    const dplay::RQueuedMessage& got = m.Current();
    if (got.id == kPing) {
      m.Send(got.player, kPing, got.value, true);
    } else if (got.id == kBurst) {
      if (++burst == static_cast<int>(got.value.real)) {
        m.Send(got.player, kDone, RValue(0.0), true);
        burst = 0;
      }
    } else if (got.id == kQuit) {
      return 0;
    }
  }
}

int OursJoin(const std::string& port, int rounds, int burst) {
  dplay::CMultiplayer m;
  if (!m.InitTcpip("127.0.0.1:" + port)) return 1;
  while (m.FindSessions() == 0) {
  }
  if (!m.JoinSession(0, "join") || m.FindPlayers() != 2) return 1;
  const uint32_t host = m.PlayerId(1);
  auto waitFor = [&](int32_t id) {
    for (;;)
      if (m.Receive(host) && m.Current().id == id) return;
  };
  const RValue payload(RString("0123456789abcdef"));
  Clock::time_point start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    m.Send(host, kPing, payload, true);
    waitFor(kPing);
  }
  const double roundTrips = Seconds(start);
  start = Clock::now();
  for (int i = 0; i < burst; ++i) m.Send(host, kBurst, RValue(double(burst)), true);
  waitFor(kDone);
  const double burstTime = Seconds(start);
  m.Send(host, kQuit, RValue(0.0), true);
  m.ProcessIncoming();
  Report(roundTrips, rounds, burstTime, burst);
  return 0;
}

// ---------------------------------------------------------------- plain ENet

// A message here is the same 16-byte text with a 1-byte kind in front.
void PlainSend(ENetPeer* peer, uint8_t kind, const char* text) {
  uint8_t data[32];
  data[0] = kind;
  const size_t n = std::strlen(text);
  std::memcpy(data + 1, text, n);
  enet_peer_send(peer, 0, enet_packet_create(data, n + 1, ENET_PACKET_FLAG_RELIABLE));
  enet_host_flush(peer->host);
}

ENetHost* PlainCreate(uint16_t port) {
  ENetAddress address{ENET_HOST_ANY, port};
  return enet_host_create(port ? &address : nullptr, 4, 2, 0, 0);
}

int PlainHost(const std::string& port) {
  ENetHost* host = PlainCreate(static_cast<uint16_t>(std::stoi(port)));
  if (!host) return 1;
  int burst = 0;
  for (;;) {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      const uint8_t kind = e.packet->data[0];
      const int count = std::atoi(reinterpret_cast<const char*>(e.packet->data + 1));
      if (kind == kPing) {
        PlainSend(e.peer, kPing, "0123456789abcdef");
      } else if (kind == kBurst && ++burst == count) {
        PlainSend(e.peer, kDone, "0");
        burst = 0;
      } else if (kind == kQuit) {
        enet_packet_destroy(e.packet);
        enet_host_flush(host);
        enet_host_destroy(host);
        return 0;
      }
      enet_packet_destroy(e.packet);
    }
  }
}

int PlainJoin(const std::string& port, int rounds, int burst) {
  ENetHost* host = PlainCreate(0);
  ENetAddress to{0, static_cast<uint16_t>(std::stoi(port))};
  enet_address_set_host_ip(&to, "127.0.0.1");
  ENetPeer* peer = nullptr;
  // The other side may not be up yet: try until it answers.
  for (bool connected = false; !connected;) {
    peer = enet_host_connect(host, &to, 2, 0);
    ENetEvent e;
    connected = enet_host_service(host, &e, 200) > 0 && e.type == ENET_EVENT_TYPE_CONNECT;
    if (!connected) enet_peer_reset(peer);
  }
  auto waitFor = [&](uint8_t kind) {
    for (;;) {
      ENetEvent e;
      while (enet_host_service(host, &e, 0) > 0) {
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        const bool done = e.packet->data[0] == kind;
        enet_packet_destroy(e.packet);
        if (done) return;
      }
    }
  };
  Clock::time_point start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    PlainSend(peer, kPing, "0123456789abcdef");
    waitFor(kPing);
  }
  const double roundTrips = Seconds(start);
  const std::string count = std::to_string(burst);
  start = Clock::now();
  for (int i = 0; i < burst; ++i) PlainSend(peer, kBurst, count.c_str());
  waitFor(kDone);
  const double burstTime = Seconds(start);
  PlainSend(peer, kQuit, "0");
  enet_host_flush(host);
  enet_host_destroy(host);
  Report(roundTrips, rounds, burstTime, burst);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || enet_initialize() != 0) return 2;
  const std::string mode = argv[1], port = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 2000;
  const int burst = argc > 4 ? std::atoi(argv[4]) : 3000;
  if (mode == "ours-host") return OursHost(port);
  if (mode == "ours-join") return OursJoin(port, rounds, burst);
  if (mode == "plain-host") return PlainHost(port);
  if (mode == "plain-join") return PlainJoin(port, rounds, burst);
  return 2;
}
