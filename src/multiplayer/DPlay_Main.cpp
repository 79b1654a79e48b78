/*
 * Runs one multiplayer session over a single connection, with the game's code pulling every change
 * in by its own calls. Create, find and join drive the connection's host objects directly,
 * blocking in WaitFor while Pump hands each network event to OnEvent and each datagram to
 * OnDatagram. OnPacket admits, binds and announces players, keeping members_ and bound_ as two
 * views of the same proven connections. Game packets only reach inbox_, and ProcessIncoming
 * decodes them into the message queue and the shared data when the game reads, receives, counts or
 * clears.
 */
#include "multiplayer/DPlay_Main.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "runner/Runner_Global.h"

namespace dplay {

// The single session object the rest of the game reaches through the header's extern declaration.
CMultiplayer g_Multiplayer;

namespace {

namespace net = platform::net;

// Tokens and session ids come from the system, not from the game's
// random generator, whose numbers a seeded run must replay unchanged.
uint64_t Secret() {
  // Kept static so the device is opened once and reused for every token and instance id.
  static std::random_device device;
  return (uint64_t{device()} << 32) ^ device();
}

Guid GameGuid() { return g_Game.guid; }

// An address whose top byte is 127, or 0, counts as this machine; the host lists itself with ip 0,
// so 0 must count too.
bool IsLoopback(uint32_t ip) { return (ip >> 24) == 127 || ip == 0; }

// Runs `pump` until `done` or until `ms` milliseconds have passed.
template <class Pump, class Done>
void WaitFor(uint32_t ms, Pump pump, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    // Waits in slices of 1 to 10 ms so `done` is checked often: with 25 ms left the pump gets 10,
    // with 3 ms left it gets 3. The floor of 1 keeps a sub-millisecond remainder from turning into
    // a busy loop of zero waits.
    pump(static_cast<uint32_t>(std::clamp<int64_t>(left, 1, 10)));
  }
}

}  // namespace

CMultiplayer::CMultiplayer() = default;
CMultiplayer::~CMultiplayer() = default;

// End runs first, while the session state it tears down is still intact; only then are modes,
// listings, queue, data and counters put back.
void CMultiplayer::Reset() {
  End();
  moveHost_ = false;
  dataGuaranteed_ = false;
  found_.clear();
  listing_.clear();
  queue_.Reset();
  current_ = RQueuedMessage{};
  data_.Clear();
  stats_ = RNetStats{};
}

// ---------------------------------------------------------------- the connection

bool CMultiplayer::InitTcpip(const std::string& address) {
  // Only allowed from no connection; nothing is stored until parsing and resolving both succeed,
  // so a failed call leaves the earlier state as it was.
  if (kind_ != kNoConnection || !net::Initialize()) return false;
  const std::optional<RTcpipAddress> parsed = ParseTcpipAddress(address);
  if (!parsed) return false;
  uint32_t ip = 0;
  // An empty host part leaves ip at 0, which FindSessions takes as a search of the local network.
  if (!parsed->host.empty()) {
    const std::optional<uint32_t> resolved = net::Resolve(parsed->host);
    if (!resolved) return false;
    ip = *resolved;
  }
  address_ = *parsed;
  addressIp_ = ip;
  kind_ = kTcpip;
  return true;
}

void CMultiplayer::End() {
  EndSession();
  main_.reset();
  kind_ = kNoConnection;
  found_.clear();
}

// ---------------------------------------------------------------- sessions

bool CMultiplayer::CreateSession(const std::string& name, int64_t maxPlayers, const std::string& playerName) {
  if (kind_ != kTcpip || InSession()) return false;
  // The session lives on the session port; a host made for a search
  // before is given up.
  main_.reset();
  main_ = Host::Create(address_.port);
  if (!main_) return false;
  Listen(*main_);
  instance_ = Guid{};
  // The 16-byte instance id is the two secrets laid out low byte first, a in bytes 0 to 7 and b in
  // 8 to 15.
  const uint64_t a = Secret(), b = Secret();
  for (size_t i = 0; i < 8; ++i) {
    instance_[i] = static_cast<uint8_t>(a >> (8 * i));
    instance_[8 + i] = static_cast<uint8_t>(b >> (8 * i));
  }
  sessionName_ = name.substr(0, kMaxName);
  sessionMoves_ = moveHost_;
  // A count of zero or less means no limit (0); larger values are capped at UINT32_MAX, so 5 stays
  // 5 and -3 becomes 0.
  maxPlayers_ = maxPlayers > 0 ? static_cast<uint32_t>(std::min<int64_t>(maxPlayers, UINT32_MAX)) : 0;
  myId_ = 1;
  myToken_ = Secret();
  myName_ = playerName.substr(0, kMaxName);
  hostId_ = myId_;
  // The creator is always player 1, so ids handed to newcomers start at 2.
  nextId_ = 2;
  status_ = 1;
  return true;
}

int32_t CMultiplayer::FindSessions() {
  if (kind_ != kTcpip) return 0;
  if (!main_) main_ = Host::Create(0);
  if (!main_) return 0;
  Listen(*main_);
  found_.clear();
  const Bytes query = EncodeQuery(RSessionQuery{GameGuid()});
  if (addressIp_ != 0) {
    main_->SendDatagram(net::Address{addressIp_, address_.port}, query);
  } else {
    // Every machine of the local network, and this one.
    main_->SendDatagram(net::Address{net::kBroadcast, address_.port}, query);
    main_->SendDatagram(net::Address{net::kLoopback, address_.port}, query);
  }
  // The done test is always false, so a search always listens for the full kSearchMs while
  // OnDatagram fills found_.
  WaitFor(kSearchMs, [this](uint32_t ms) { Pump(ms); }, [] { return false; });
  return static_cast<int32_t>(found_.size());
}

std::string CMultiplayer::SessionName(int64_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= found_.size()) return "";
  return found_[static_cast<size_t>(index)].name;
}

bool CMultiplayer::JoinSession(int64_t index, const std::string& playerName) {
  if (kind_ != kTcpip || InSession() || !main_ || index < 0 || static_cast<size_t>(index) >= found_.size())
    return false;
  const RFound target = found_[static_cast<size_t>(index)];
  // Only the connection is started here; Hello is sent from the pump once the Connected event sets
  // joinConnected_.
  const std::optional<PeerHandle> peer = main_->Connect(target.host);
  if (!peer) return false;
  joinPeer_ = PeerKey{main_.get(), *peer};
  joinConnected_ = false;
  welcome_.reset();
  refused_ = false;
  bool sentHello = false;
  WaitFor(
      kJoinHostMs,
      [&](uint32_t ms) {
        Pump(ms);
        if (joinConnected_ && !sentHello) {
          sentHello = true;
          main_->Send(*peer, EncodeHello(RHello{GameGuid(), playerName.substr(0, kMaxName), main_->Port()}), true);
        }
      },
      [&] { return welcome_.has_value() || refused_ || !joinPeer_; });
  // Both are copied before joinPeer_ and welcome_ are reset, since the outcome is decided from
  // these copies.
  const std::optional<RWelcome> welcome = welcome_;
  const bool stillThere = joinPeer_.has_value();
  joinPeer_.reset();
  welcome_.reset();
  if (!welcome || !stillThere) {
    main_->Disconnect(*peer);
    // The Welcome handler may already have bound the host before the connection dropped, so its
    // member and binding are removed too.
    members_.clear();
    bound_.clear();
    return false;
  }

  // In: take the place the host gave and connect to everyone else.
  instance_ = target.instance;
  sessionName_ = welcome->sessionName;
  sessionMoves_ = welcome->migrateHost;
  maxPlayers_ = welcome->maxPlayers;
  myId_ = welcome->yourId;
  myToken_ = welcome->yourToken;
  myName_ = playerName.substr(0, kMaxName);
  hostId_ = welcome->hostId;
  status_ = 2;
  for (RPlayerInfo p : welcome->players) {
    // The host is already bound over the join connection, so only the other players are dialled.
    if (p.id == myId_ || p.id == hostId_) continue;
    // The host sees the players on its own machine at the loopback
    // address; for us they are where the host is.
    if (IsLoopback(p.ip)) p.ip = target.host.ip;
    if (const std::optional<PeerHandle> dial = main_->Connect(net::Address{p.ip, p.port}))
      dialling_[PeerKey{main_.get(), *dial}] = p;
  }
  // Entries leave dialling_ when their connection comes up (Bind erases them) or fails (the
  // Disconnected event erases them).
  WaitFor(kJoinPlayersMs, [this](uint32_t ms) { Pump(ms); }, [this] { return dialling_.empty(); });
  // Whoever could not be reached in time is left out.
  for (const auto& [key, info] : dialling_) main_->Disconnect(key.second);
  dialling_.clear();
  // Joining succeeds even if some players were unreachable; only the host is required.
  return true;
}

void CMultiplayer::EndSession() {
  if (!InSession()) return;
  for (const auto& [id, m] : members_) m.host->Disconnect(m.peer);
  members_.clear();
  bound_.clear();
  expected_.clear();
  pendingHellos_.clear();
  dialling_.clear();
  door_.reset();
  wantDoor_ = false;
  // A host keeps nothing of its session; a joined player's connection
  // goes on serving its searches.
  if (status_ == 1) main_.reset();
  status_ = 0;
  myId_ = 0;
  hostId_ = 0;
  inbox_.clear();
  queue_.Reset();
}

// ---------------------------------------------------------------- players

int32_t CMultiplayer::FindPlayers() {
  listing_.clear();
  if (!InSession()) return 0;
  // Pumps first so players whose connections dropped are gone from the listing.
  Pump();
  listing_.emplace_back(myId_, myName_);
  // members_ is ordered by id, so the listing is the local player, then the others by ascending
  // id; PlayerName and PlayerId index this snapshot.
  for (const auto& [id, m] : members_) listing_.emplace_back(id, m.info.name);
  return static_cast<int32_t>(listing_.size());
}

std::string CMultiplayer::PlayerName(int64_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= listing_.size()) return "";
  return listing_[static_cast<size_t>(index)].second;
}

uint32_t CMultiplayer::PlayerId(int64_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= listing_.size()) return 0;
  return listing_[static_cast<size_t>(index)].first;
}

std::optional<uint32_t> CMultiplayer::PlayerByName(const std::string& name) {
  FindPlayers();
  // The first match in listing order wins, so on a shared name the local player's id comes back.
  for (const auto& [id, n] : listing_)
    if (n == name) return id;
  return std::nullopt;
}

// ---------------------------------------------------------------- data and messages

bool CMultiplayer::SendTo(const RMember& m, const Bytes& packet, bool reliable) {
  return m.host->Send(m.peer, packet, reliable);
}

bool CMultiplayer::DataWrite(int64_t index, const RValue& value) {
  if (!InSession() || !CSharedData::InRange(index)) return false;
  const Bytes packet = EncodeGamePacket(EncodeGameMessage(RGameMessage{false, static_cast<int32_t>(index), value}));
  bool sent = true;
  // SendTo is on the left of && so every member is sent to even after a failure. The local copy is
  // updated only when all sends succeeded, or when there are no members at all.
  for (const auto& [id, m] : members_) sent = SendTo(m, packet, dataGuaranteed_) && sent;
  if (sent) data_.Set(index, value);
  return sent;
}

RValue CMultiplayer::DataRead(int64_t index) {
  ProcessIncoming();
  return data_.Get(index);
}

bool CMultiplayer::Send(uint32_t to, int32_t id, const RValue& value, bool guaranteed) {
  if (!InSession()) return false;
  const Bytes packet = EncodeGamePacket(EncodeGameMessage(RGameMessage{true, id, value}));
  // The sender itself never gets its own message, whether it is sent to everyone or to its own id.
  if (to == 0) {
    bool sent = true;
    for (const auto& [pid, m] : members_) sent = SendTo(m, packet, guaranteed) && sent;
    return sent;
  }
  // An id that is not a connected member fails rather than falling back to everyone.
  auto it = members_.find(to);
  return it != members_.end() && SendTo(it->second, packet, guaranteed);
}

bool CMultiplayer::Receive(uint32_t from) {
  ProcessIncoming();
  const RQueuedMessage* m = queue_.Take(from);
  if (!m) return false;
  // Copied out so Current() keeps returning this message until the next successful Receive.
  current_ = *m;
  return true;
}

int32_t CMultiplayer::Count(uint32_t from) {
  ProcessIncoming();
  return queue_.Count(from);
}

void CMultiplayer::Clear(uint32_t from) {
  ProcessIncoming();
  queue_.Clear(from);
}

void CMultiplayer::ProcessIncoming() {
  Pump();
  while (!inbox_.empty()) {
    // Taken in arrival order. The sender is the connection the bytes came over, recorded when they
    // were queued; the bytes are only decoded now.
    auto [sender, bytes] = std::move(inbox_.front());
    inbox_.pop_front();
    std::optional<RGameMessage> m = DecodeGameMessage(bytes.data(), bytes.size());
    if (!m) {
      ++stats_.malformed;
      continue;
    }
    // Messages queue per sender, but updates overwrite the shared value directly, so of two
    // updates to one index the later one wins.
    if (m->isMessage)
      queue_.Add(sender, m->id, std::move(m->value));
    else
      data_.Set(m->id, m->value);
  }
}

void CMultiplayer::Service() {
  // Nothing to service before a connection has a host; a failed door retry is repeated here on
  // each step.
  if (!main_ && !door_) return;
  OpenDoor();
  Pump();
}

// ---------------------------------------------------------------- traffic

void CMultiplayer::Pump(uint32_t waitMs) {
  std::vector<net::Event> events;
  // Waiting is shared out: the door only exists after the host moved.
  if (main_) {
    // When the door exists, main_ is only polled and the door does the waiting, so a Pump(10)
    // blocks for about 10 ms, not 20.
    main_->Service(events, door_ ? 0 : waitMs);
    for (const net::Event& e : events) OnEvent(*main_, e);
  }
  if (door_) {
    events.clear();
    door_->Service(events, waitMs);
    for (const net::Event& e : events) OnEvent(*door_, e);
  }
}

std::optional<uint32_t> CMultiplayer::BoundId(Host& host, PeerHandle peer) const {
  auto it = bound_.find(PeerKey{&host, peer});
  if (it == bound_.end()) return std::nullopt;
  return it->second;
}

void CMultiplayer::OnEvent(Host& host, const net::Event& e) {
  const PeerKey key{&host, e.peer};
  switch (e.kind) {
    case net::Event::Kind::Connected:
      // Only marks the join connection as up; JoinSession's pump sends the Hello.
      if (joinPeer_ && *joinPeer_ == key) joinConnected_ = true;
      // A player the host listed, at the address the host gave: it is who
      // the host says, and it learns who we are from our token.
      if (auto it = dialling_.find(key); it != dialling_.end()) {
        const RPlayerInfo info = it->second;
        host.Send(e.peer, EncodePeerHello(RPeerHello{GameGuid(), myId_, myToken_}), true);
        Bind(host, e.peer, info);
      }
      break;
    case net::Event::Kind::Disconnected: {
      // A dropped connection is removed from every table keyed by it; if it belonged to a proven
      // player, that player is dropped as well.
      if (joinPeer_ && *joinPeer_ == key) joinPeer_.reset();
      dialling_.erase(key);
      pendingHellos_.erase(key);
      if (const std::optional<uint32_t> id = BoundId(host, e.peer)) DropMember(*id);
      break;
    }
    case net::Event::Kind::Received: {
      std::optional<RPacket> packet = DecodePacket(e.data.data(), e.data.size());
      if (!packet) {
        ++stats_.malformed;
        break;
      }
      OnPacket(host, e.peer, *packet);
      break;
    }
  }
}

void CMultiplayer::OnPacket(Host& host, PeerHandle peer, RPacket& packet) {
  const PeerKey key{&host, peer};
  const std::optional<uint32_t> sender = BoundId(host, peer);
  switch (packet.type) {
    case PacketType::Game:
      // Unproven senders never reach the inbox, since their id is not known.
      if (!sender) {
        // A player that has introduced itself but whom the host has not
        // announced yet may already be talking: that is kept for a while.
        auto pending = pendingHellos_.find(key);
        // At most kMaxEarly (256) packets are kept per waiting introduction; anything else is
        // counted as from a stranger.
        if (pending != pendingHellos_.end() && pending->second.early.size() < kMaxEarly)
          pending->second.early.push_back(std::move(packet.game));
        else
          ++stats_.strangers;
      } else if (inbox_.size() >= kMaxInbox) {
        ++stats_.overflowed;
      } else {
        inbox_.emplace_back(*sender, std::move(packet.game));
      }
      return;
    case PacketType::Hello:
      // Only an unbound connection may say Hello, and only to the current host.
      if (sender || !IsHost()) {
        ++stats_.strangers;
        return;
      }
      AdmitPlayer(host, peer, packet.hello);
      return;
    case PacketType::Welcome: {
      // Accepted only over the join connection and only once per join.
      if (!joinPeer_ || *joinPeer_ != key || welcome_) {
        ++stats_.strangers;
        return;
      }
      // The host is known from here on, so that what it sends next is
      // taken even before joining has finished.
      auto entry = std::find_if(packet.welcome.players.begin(), packet.welcome.players.end(),
                                [&](const RPlayerInfo& p) { return p.id == packet.welcome.hostId; });
      // A Welcome must list its host and must not give the newcomer the host's id; otherwise the
      // join is treated as refused.
      if (entry == packet.welcome.players.end() || packet.welcome.yourId == packet.welcome.hostId) {
        ++stats_.malformed;
        refused_ = true;
        return;
      }
      RPlayerInfo hostInfo = *entry;
      // The host's real address replaces whatever the listing says, since the host lists itself
      // with ip 0.
      if (const std::optional<net::Address> at = host.PeerAddress(peer)) {
        hostInfo.ip = at->ip;
        hostInfo.port = at->port;
      }
      Bind(host, peer, hostInfo);
      welcome_ = std::move(packet.welcome);
      return;
    }
    case PacketType::Refuse:
      if (joinPeer_ && *joinPeer_ == key)
        refused_ = true;
      else
        ++stats_.strangers;
      return;
    case PacketType::Joined:
      // Only the host announces players.
      if (!sender || *sender != hostId_ || packet.joined.id == myId_ || members_.count(packet.joined.id)) {
        ++stats_.strangers;
        return;
      }
      expected_[packet.joined.id] = packet.joined;
      // Raising nextId_ keeps ids unique if this player becomes host later.
      nextId_ = std::max(nextId_, packet.joined.id + 1);
      // An introduction for this player may already be waiting.
      TryPendingHellos();
      return;
    case PacketType::PeerHello:
      if (sender || !InSession() || packet.peerHello.game != GameGuid()) {
        ++stats_.strangers;
        return;
      }
      // Kept until the host's word about the player arrives, if it has
      // not yet; a connection says it once.
      if (pendingHellos_.size() < 64 && !pendingHellos_.count(key)) pendingHellos_[key] = RPending{packet.peerHello, {}};
      TryPendingHellos();
      return;
  }
}

void CMultiplayer::TryPendingHellos() {
  for (auto it = pendingHellos_.begin(); it != pendingHellos_.end();) {
    const RPeerHello& hello = it->second.hello;
    auto expected = expected_.find(hello.id);
    // Binding needs both the announced id and its token; an introduction without a matching
    // announcement keeps waiting.
    if (expected == expected_.end() || expected->second.token != hello.token) {
      ++it;
      continue;
    }
    Host& host = *it->first.first;
    const PeerHandle peer = it->first.second;
    RPlayerInfo info = expected->second;
    std::vector<Bytes> early = std::move(it->second.early);
    expected_.erase(expected);
    // The entry is erased before Bind; Bind does not touch pendingHellos_, so the returned
    // iterator stays valid.
    it = pendingHellos_.erase(it);
    Bind(host, peer, info);
    // Early packets enter the inbox in the order they arrived, under the same kMaxInbox limit.
    for (Bytes& b : early) {
      if (inbox_.size() >= kMaxInbox) {
        ++stats_.overflowed;
        continue;
      }
      inbox_.emplace_back(info.id, std::move(b));
    }
  }
}

void CMultiplayer::AdmitPlayer(Host& host, PeerHandle peer, const RHello& hello) {
  if (hello.game != GameGuid()) {
    host.Send(peer, EncodeRefuse(RefuseReason::WrongGame), true);
    return;
  }
  // Counts the host too: with a limit of 2, the first newcomer (1 + 0 < 2) gets in, and the next
  // (1 + 1 >= 2) is refused.
  if (maxPlayers_ > 0 && members_.size() + 1 >= maxPlayers_) {
    host.Send(peer, EncodeRefuse(RefuseReason::Full), true);
    return;
  }
  const std::optional<net::Address> seen = host.PeerAddress(peer);
  RPlayerInfo info;
  info.id = nextId_++;
  info.name = hello.name;
  info.ip = seen ? seen->ip : 0;
  // The port is the one the newcomer named in its Hello for other players to connect to, not the
  // port it came from.
  info.port = hello.port;
  info.token = Secret();

  RWelcome w;
  w.yourId = info.id;
  w.yourToken = info.token;
  w.sessionName = sessionName_;
  w.migrateHost = sessionMoves_;
  w.maxPlayers = maxPlayers_;
  w.hostId = myId_;
  // The host lists itself first, with ip 0 and no token.
  w.players.push_back(RPlayerInfo{myId_, myName_, 0, main_ ? main_->Port() : uint16_t{0}, 0});
  for (const auto& [id, m] : members_) {
    RPlayerInfo p = m.info;
    // Tokens of existing players are never shared with a newcomer.
    p.token = 0;
    w.players.push_back(p);
  }
  // The players already in hear of the newcomer first, so that its
  // introduction finds them ready.
  const Bytes joined = EncodeJoined(info);
  // The Joined goes out before the Welcome, and Bind follows both, so the newcomer is not among
  // the players told of itself.
  for (const auto& [id, m] : members_) SendTo(m, joined, true);
  host.Send(peer, EncodeWelcome(w), true);
  Bind(host, peer, info);
}

void CMultiplayer::Bind(Host& host, PeerHandle peer, const RPlayerInfo& info) {
  dialling_.erase(PeerKey{&host, peer});
  bound_[PeerKey{&host, peer}] = info.id;
  members_[info.id] = RMember{info, &host, peer};
  // Keeps fresh ids above every bound id, including those learned from a Welcome.
  nextId_ = std::max(nextId_, info.id + 1);
}

void CMultiplayer::DropMember(uint32_t id) {
  auto it = members_.find(id);
  if (it == members_.end()) return;
  bound_.erase(PeerKey{it->second.host, it->second.peer});
  members_.erase(it);
  // Losing the host hands the host role on, or ends it.
  if (id == hostId_) HostLeft();
}

void CMultiplayer::HostLeft() {
  if (!sessionMoves_) {
    // Nobody lets players in any more; the others play on.
    hostId_ = 0;
    return;
  }
  uint32_t next = myId_;
  // The smallest remaining id, this player's included, is the new host: with 1 gone and 3 and 5
  // left, 3 takes over.
  for (const auto& [id, m] : members_) next = std::min(next, id);
  hostId_ = next;
  // Announcements from the old host are dropped; players it announced but who had not connected
  // yet will not be bound.
  expected_.clear();
  if (next != myId_) return;
  // This player takes the session port, where searches and newcomers
  // look, unless it already has it (its own connections listen for
  // searches from the start).
  if (main_ && main_->Port() == address_.port) return;
  wantDoor_ = true;
  OpenDoor();
}

void CMultiplayer::OpenDoor() {
  // The port may still be taken for a moment by the player that left; the
  // step tries again until it is free.
  if (!wantDoor_ || door_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDoorTry_ < std::chrono::milliseconds(100)) return;
  lastDoorTry_ = now;
  door_ = Host::Create(address_.port);
  if (!door_) return;
  // The door answers searches through Listen, and newcomers connecting to it arrive as door_
  // events in Pump.
  Listen(*door_);
  wantDoor_ = false;
}

void CMultiplayer::Listen(Host& host) {
  host.SetDatagramHandler([this, h = &host](const net::Address& from, const uint8_t* d, size_t n) {
    return OnDatagram(*h, from, d, n);
  });
}

bool CMultiplayer::OnDatagram(Host& host, const net::Address& from, const uint8_t* data, size_t size) {
  if (std::optional<RSessionQuery> q = DecodeQuery(data, size)) {
    // Only the host answers, only for this game, and only while there is room; a full session
    // stays silent.
    if (IsHost() && q->game == GameGuid() && (maxPlayers_ == 0 || members_.size() + 1 < maxPlayers_)) {
      RSessionAnswer a;
      a.game = GameGuid();
      a.instance = instance_;
      a.name = sessionName_;
      a.players = static_cast<uint32_t>(members_.size() + 1);
      a.maxPlayers = maxPlayers_;
      host.SendDatagram(from, EncodeAnswer(a));
    }
    // A query is reported as consumed even when it was not answered.
    return true;
  }
  if (std::optional<RSessionAnswer> a = DecodeAnswer(data, size)) {
    // The session is where the answer came from, whatever it says.
    const bool known = std::any_of(found_.begin(), found_.end(), [&](const RFound& f) { return f.instance == a->instance; });
    // Answers are deduplicated by instance and capped at 256; the address kept is the datagram's
    // sender, not anything the answer carries.
    if (a->game == GameGuid() && !known && found_.size() < 256) found_.push_back(RFound{a->instance, a->name, from});
    return true;
  }
  // Everything else is for the connections; what they cannot read they
  // drop themselves.
  return false;
}

}  // namespace dplay
