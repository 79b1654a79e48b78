// The multiplayer session of the running game: one connection, at most one
// session of this game (created here, or found and joined), its players,
// the shared data, and the queue of messages received.
//
// Every player is connected to every other, so the sender of whatever
// arrives is the connection it came over, never something the packet
// says. The host (the player that created the session) answers searches
// and lets players in: it gives each newcomer an id and a secret token,
// tells the players already in, and the newcomer then connects to each of
// them and proves itself with the token. When the host leaves, a session
// made in the moving mode gets a new host (the remaining player with the
// smallest id), which takes over answering searches and letting players
// in; otherwise the remaining players keep playing and nobody can join.
//
// Nothing runs in the background. The step keeps the connections alive
// and takes in what arrives; what the game sees changes only when its
// code asks (reading data, receiving, counting, clearing messages).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "multiplayer/DPlay_Connect.h"
#include "multiplayer/DPlay_Low.h"
#include "multiplayer/DPlay_Shared.h"
#include "platform/Platform_Net.h"

namespace dplay {

// What has arrived but not yet been read into the queue or the data.
constexpr size_t kMaxInbox = 16384;
// How long a search listens for answers, and how long joining waits for
// the host and then for the other players.
constexpr uint32_t kSearchMs = 500;
constexpr uint32_t kJoinHostMs = 3000;
constexpr uint32_t kJoinPlayersMs = 2000;

// What was refused on the way in, for --verbose and the tests.
struct RNetStats {
  uint64_t malformed = 0;   // packets or datagrams that did not read as the protocol
  uint64_t strangers = 0;   // packets from connections that never proved who they are
  uint64_t overflowed = 0;  // arrived while the inbox was full
};

class CMultiplayer {
public:
  CMultiplayer();
  ~CMultiplayer();

  // -- the connection
  bool InitTcpip(const std::string& address);
  int32_t ConnectionKind() const { return kind_; }
  // Leaves the session and drops the connection.
  void End();

  // -- sessions
  void SetSessionMode(bool moveHost) { moveHost_ = moveHost; }
  bool CreateSession(const std::string& name, int64_t maxPlayers, const std::string& playerName);
  int32_t FindSessions();
  std::string SessionName(int64_t index) const;
  bool JoinSession(int64_t index, const std::string& playerName);
  int32_t SessionStatus() const { return status_; }
  void EndSession();

  // -- players: the local one first, then the others by id
  int32_t FindPlayers();
  std::string PlayerName(int64_t index) const;
  uint32_t PlayerId(int64_t index) const;
  // The id of the player with that name in a fresh listing; nothing when
  // none has it.
  std::optional<uint32_t> PlayerByName(const std::string& name);

  // -- shared data
  void SetDataMode(bool guaranteed) { dataGuaranteed_ = guaranteed; }
  bool DataWrite(int64_t index, const RValue& value);
  RValue DataRead(int64_t index);

  // -- messages; player 0 is everyone
  bool Send(uint32_t to, int32_t id, const RValue& value, bool guaranteed);
  bool Receive(uint32_t from);
  const RQueuedMessage& Current() const { return current_; }
  int32_t Count(uint32_t from);
  void Clear(uint32_t from);

  // The step's turn: keeps the connections alive and takes in what has
  // arrived, without showing it to the game yet.
  void Service();
  // Reads what has arrived into the shared data and the message queue.
  void ProcessIncoming();

  const RNetStats& Stats() const { return stats_; }
  // Back to a fresh process's state (the tests; a new game).
  void Reset();

private:
  using Host = platform::net::CHost;
  using PeerHandle = platform::net::PeerHandle;
  using PeerKey = std::pair<Host*, PeerHandle>;

  struct RMember {
    RPlayerInfo info;
    Host* host = nullptr;
    PeerHandle peer = 0;
  };
  // An introduction waiting for the host's word, with what the player
  // sent meanwhile.
  static constexpr size_t kMaxEarly = 256;
  struct RPending {
    RPeerHello hello;
    std::vector<Bytes> early;
  };
  struct RFound {
    Guid instance{};
    std::string name;
    platform::net::Address host;
  };

  bool InSession() const { return status_ != 0; }
  bool IsHost() const { return InSession() && hostId_ == myId_; }
  // Services every host for up to `waitMs` (0: what is there now).
  void Pump(uint32_t waitMs = 0);
  void OnEvent(Host& host, const platform::net::Event& e);
  void OnPacket(Host& host, PeerHandle peer, RPacket& packet);
  bool OnDatagram(Host& host, const platform::net::Address& from, const uint8_t* data, size_t size);
  void AdmitPlayer(Host& host, PeerHandle peer, const RHello& hello);
  void Bind(Host& host, PeerHandle peer, const RPlayerInfo& info);
  void TryPendingHellos();
  void DropMember(uint32_t id);
  void HostLeft();
  // Takes the session port for a new host; tried again while it is taken.
  void OpenDoor();
  // Hands the datagrams that reach `host` (searches, and the answers to
  // ours) to this session; a host answers the searches.
  void Listen(Host& host);
  bool SendTo(const RMember& m, const Bytes& packet, bool reliable);
  std::optional<uint32_t> BoundId(Host& host, PeerHandle peer) const;

  // Connection.
  int32_t kind_ = kNoConnection;
  RTcpipAddress address_;
  uint32_t addressIp_ = 0;  // resolved; 0 for a search of the local network
  bool moveHost_ = false;
  bool dataGuaranteed_ = false;

  // Session.
  int32_t status_ = 0;  // 0 none, 1 created here, 2 joined
  std::unique_ptr<Host> main_;  // this player's connections
  std::unique_ptr<Host> door_;  // the session port, taken over by a new host
  bool wantDoor_ = false;
  std::chrono::steady_clock::time_point lastDoorTry_{};
  Guid instance_{};
  std::string sessionName_;
  bool sessionMoves_ = false;
  uint32_t maxPlayers_ = 0;
  uint32_t myId_ = 0;
  uint64_t myToken_ = 0;
  std::string myName_;
  uint32_t hostId_ = 0;
  uint32_t nextId_ = 2;
  std::map<uint32_t, RMember> members_;           // the other players, connected and proven
  std::map<PeerKey, uint32_t> bound_;             // their connections
  std::map<uint32_t, RPlayerInfo> expected_;      // announced by the host, not yet connected to us
  std::map<PeerKey, RPending> pendingHellos_;      // introduced before the host announced them
  std::map<PeerKey, RPlayerInfo> dialling_;       // connections we started to the players listed on joining

  // Joining in progress.
  std::optional<PeerKey> joinPeer_;
  bool joinConnected_ = false;
  std::optional<RWelcome> welcome_;
  bool refused_ = false;

  // Searches, listings, traffic.
  std::vector<RFound> found_;
  std::vector<std::pair<uint32_t, std::string>> listing_;
  std::deque<std::pair<uint32_t, Bytes>> inbox_;
  CMessageQueue queue_;
  RQueuedMessage current_;
  CSharedData data_;
  RNetStats stats_;
};

extern CMultiplayer g_Multiplayer;

}  // namespace dplay
