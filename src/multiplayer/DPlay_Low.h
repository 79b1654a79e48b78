// What travels between the players of a session, as bytes: the game's
// messages and shared-data updates in their own fixed format, inside the
// packets of our session protocol (joining, the player list, the
// datagrams that find sessions). Every reader checks every length against
// what arrived and refuses the whole packet at the first thing wrong.
// docs/multiplayer.md describes the format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "code/Variable_Value.h"

namespace dplay {

using Bytes = std::vector<uint8_t>;
using Guid = std::array<uint8_t, 16>;

// ---------------------------------------------------------------- game messages

// The longest string a message carries; longer ones are cut.
constexpr size_t kMaxMessageString = 32000;

// A message or a shared-data update as it travels: kind (1 message, 0
// update), the message id or data index, and the value.
struct RGameMessage {
  bool isMessage = true;
  int32_t id = 0;
  RValue value;
};
Bytes EncodeGameMessage(const RGameMessage& m);
// Nothing for bytes that are not exactly one message.
std::optional<RGameMessage> DecodeGameMessage(const uint8_t* data, size_t size);

// ---------------------------------------------------------------- session packets

constexpr uint8_t kProtocolVersion = 1;
// Names of players and sessions are cut to this many bytes.
constexpr size_t kMaxName = 255;
// No packet of the protocol is larger.
constexpr size_t kMaxPacket = 40000;

enum class PacketType : uint8_t {
  Hello = 1,      // a player asks the host to let it in
  Welcome = 2,    // the host lets it in and lists the players
  Refuse = 3,     // the host does not
  Joined = 4,     // the host tells the players of a new one
  PeerHello = 5,  // a new player introduces itself to another player
  Game = 6,       // a game message or shared-data update
};

enum class RefuseReason : uint8_t { WrongGame = 1, Full = 2, Closed = 3 };

struct RPlayerInfo {
  uint32_t id = 0;
  std::string name;
  uint32_t ip = 0;
  uint16_t port = 0;
  uint64_t token = 0;  // what the player shows the others to prove who it is
  bool operator==(const RPlayerInfo&) const = default;
};

struct RHello {
  Guid game{};
  std::string name;
  uint16_t port = 0;  // where the player takes the other players' connections
};
struct RWelcome {
  uint32_t yourId = 0;
  uint64_t yourToken = 0;
  std::string sessionName;
  bool migrateHost = false;
  uint32_t maxPlayers = 0;
  uint32_t hostId = 0;
  std::vector<RPlayerInfo> players;  // everyone already in, the host first; no tokens
};
struct RPeerHello {
  Guid game{};
  uint32_t id = 0;
  uint64_t token = 0;
};

// One decoded packet; `type` says which part holds it.
struct RPacket {
  PacketType type = PacketType::Game;
  RHello hello;
  RWelcome welcome;
  RefuseReason refuse = RefuseReason::Closed;
  RPlayerInfo joined;
  RPeerHello peerHello;
  Bytes game;  // the game message's bytes, decoded when the game reads them
};

Bytes EncodeHello(const RHello& h);
Bytes EncodeWelcome(const RWelcome& w);
Bytes EncodeRefuse(RefuseReason reason);
Bytes EncodeJoined(const RPlayerInfo& p);
Bytes EncodePeerHello(const RPeerHello& h);
Bytes EncodeGamePacket(const Bytes& message);
// Nothing for anything but one whole packet of this protocol's version.
std::optional<RPacket> DecodePacket(const uint8_t* data, size_t size);

// ---------------------------------------------------------------- finding sessions

struct RSessionQuery {
  Guid game{};
};
struct RSessionAnswer {
  Guid game{};
  Guid instance{};
  std::string name;
  uint32_t players = 0;
  uint32_t maxPlayers = 0;
};
Bytes EncodeQuery(const RSessionQuery& q);
Bytes EncodeAnswer(const RSessionAnswer& a);
std::optional<RSessionQuery> DecodeQuery(const uint8_t* data, size_t size);
std::optional<RSessionAnswer> DecodeAnswer(const uint8_t* data, size_t size);

}  // namespace dplay
