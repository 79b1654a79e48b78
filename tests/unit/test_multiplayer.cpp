// The bytes of multiplayer sessions: game messages, the packets of a
// connection and the search datagrams read back as written, and anything
// malformed is refused whole. The address rules of mplay_init_tcpip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/DPlay_Connect.h"
#include "multiplayer/DPlay_Low.h"
#include "multiplayer/DPlay_Main.h"
#include "multiplayer/DPlay_Shared.h"

namespace {

using namespace dplay;

// Joins byte vectors in order; the malformed cases use it to add a byte before or after a valid
// encoding.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Each encoding is checked byte for byte, then decoded and encoded again to the same bytes, so the
// decoder and the encoder agree on every field.
TEST(MultiplayerWire, GameMessagesKeepTheirFixedLayout) {
  // A real: kind, id, is-string 0, the double's bytes.
  const Bytes real = EncodeGameMessage(RGameMessage{true, 7, RValue(2.5)});
  // The leading 1 is the kind written for a true first field. Id 7 takes four bytes, lowest first,
  // followed by the is-string byte 0 and eight bytes of the double.
  EXPECT_EQ(real, (Bytes{1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40}));
  // A string: kind 0 for a data update, length, characters.
  const Bytes text = EncodeGameMessage(RGameMessage{false, -1, RValue(RString("hi"))});
  // Id -1 fills its four bytes with 0xFF. The length 2 also takes four bytes, lowest first, and no
  // terminator follows the characters.
  EXPECT_EQ(text, (Bytes{0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 0, 0, 0, 'h', 'i'}));

  for (const Bytes& b : {real, text}) {
    std::optional<RGameMessage> m = DecodeGameMessage(b.data(), b.size());
    ASSERT_TRUE(m);
    EXPECT_EQ(EncodeGameMessage(*m), b);
  }
  // Longer strings are cut to 32000 characters.
  const Bytes longText = EncodeGameMessage(RGameMessage{true, 1, RValue(RString(std::string(40000, 'x')))});
  // Decoding succeeds although 40000 characters went in, and the decoder refuses any length over
  // 32000, so the cut happens on the writing side.
  std::optional<RGameMessage> cut = DecodeGameMessage(longText.data(), longText.size());
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->value.str.Size(), 32000u);
}

TEST(MultiplayerWire, MalformedGameMessagesAreRefused) {
  const Bytes good = EncodeGameMessage(RGameMessage{true, 7, RValue(RString("abc"))});
  // Each case breaks one rule of the layout checked above. The label names the case if the decoder
  // accepts it, and the over-32000 case gives length 0x7D01, which is 32001, with all 32001 bytes
  // present, so only the cap can refuse it.
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"empty", {}},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"a byte too many", Concat({good, {0}})},
      {"unknown kind", Concat({{2}, Bytes(good.begin() + 1, good.end())})},
      {"string flag 2", {1, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
      {"length past the end", {1, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0, 0, 'a'}},
      {"length over 32000", Concat({{1, 0, 0, 0, 0, 1, 0x01, 0x7D, 0, 0}, Bytes(32001, 'a')})},
      {"real cut short", {1, 0, 0, 0, 0, 0, 1, 2, 3}},
  };
  // An accepted case fails the test, with its label streamed after the expectation.
  for (const auto& [what, bytes] : bad)
    EXPECT_FALSE(DecodeGameMessage(bytes.data(), bytes.size())) << what;
}

// A welcome keeps its player list and its 64-bit token, a joined player keeps its token, and a
// game message travels wrapped in a packet of type Game.
TEST(MultiplayerWire, SessionPacketsReadBackAsWritten) {
  RWelcome w;
  w.yourId = 3;
  w.yourToken = 0x1122334455667788ull;
  w.sessionName = "Room";
  w.migrateHost = true;
  w.maxPlayers = 4;
  w.hostId = 1;
  w.players = {RPlayerInfo{1, "Hosty", 0, 6510, 0}, RPlayerInfo{2, "Ann", 0x7F000001, 40001, 0}};
  std::optional<RPacket> p = DecodePacket(EncodeWelcome(w).data(), EncodeWelcome(w).size());
  ASSERT_TRUE(p);
  ASSERT_EQ(p->type, PacketType::Welcome);
  EXPECT_EQ(p->welcome.players, w.players);
  EXPECT_EQ(p->welcome.yourToken, w.yourToken);
  EXPECT_TRUE(p->welcome.migrateHost);

  // The 300-character name is longer than kMaxName, so the name read back is the cut one.
  const RPlayerInfo joined{9, std::string(300, 'n'), 0x0A000002, 7, 42};
  const Bytes j = EncodeJoined(joined);
  p = DecodePacket(j.data(), j.size());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->joined.name.size(), kMaxName);  // names are cut
  EXPECT_EQ(p->joined.token, 42u);

  const Bytes game = EncodeGamePacket(EncodeGameMessage(RGameMessage{true, 1, RValue(1.0)}));
  p = DecodePacket(game.data(), game.size());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->type, PacketType::Game);

  // Only the first byte of the id is set, so a match shows that the id was read back and is not an
  // all-zero default.
  Guid id{};
  id[0] = 9;
  const Bytes q = EncodeQuery(RSessionQuery{id});
  ASSERT_TRUE(DecodeQuery(q.data(), q.size()));
  EXPECT_EQ(DecodeQuery(q.data(), q.size())->game, id);
  // A query is neither an answer nor a session packet, so none of the three decoders takes one
  // kind of datagram for another.
  EXPECT_FALSE(DecodeAnswer(q.data(), q.size()));
  EXPECT_FALSE(DecodePacket(q.data(), q.size()));
}

TEST(MultiplayerWire, MalformedSessionPacketsAreRefused) {
  // Byte 0 of a packet is the protocol version and byte 1 is its type; the two copies below each
  // corrupt one of them.
  const Bytes hello = EncodeHello(RHello{Guid{}, "Joey", 5000});
  Bytes lyingCount = EncodeWelcome(RWelcome{});
  // An empty welcome ends in its player count. Raising the count with no entries after it makes
  // the decoder check the count against the bytes left.
  lyingCount[lyingCount.size() - 2] = 0xFF;  // 65535 players in a packet that holds none
  Bytes wrongVersion = hello;
  wrongVersion[0] = 2;
  Bytes unknownType = hello;
  unknownType[1] = 77;
  // Type 3 is refused when its reason byte is missing or unknown, type 6 needs a payload, and a
  // payload of kMaxPacket bytes plus the two header bytes is over the limit.
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"empty", {}},
      {"version only", {kProtocolVersion}},
      {"wrong version", wrongVersion},
      {"unknown type", unknownType},
      {"hello cut short", Bytes(hello.begin(), hello.end() - 1)},
      {"hello with a byte too many", Concat({hello, {0}})},
      {"welcome with a lying count", lyingCount},
      {"refuse without a reason", {kProtocolVersion, 3}},
      {"refuse with an unknown reason", {kProtocolVersion, 3, 9}},
      {"empty game packet", {kProtocolVersion, 6}},
      {"too large", Concat({{kProtocolVersion, 6}, Bytes(kMaxPacket, 0)})},
  };
  for (const auto& [what, bytes] : bad) EXPECT_FALSE(DecodePacket(bytes.data(), bytes.size())) << what;
}

// An empty text gives an empty host and kDefaultPort, and a leading colon gives an empty host with
// a port. A port after a colon must be present, all digits, not 0 and not over 65535, or the whole
// address is refused.
TEST(MultiplayerAddress, HostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  for (const Case& c : std::vector<Case>{{"", true, "", kDefaultPort},
                                         {"example.org", true, "example.org", kDefaultPort},
                                         {"10.0.0.5:6000", true, "10.0.0.5", 6000},
                                         {":7000", true, "", 7000},
                                         {"host:", false, "", 0},
                                         {"host:70000", false, "", 0},
                                         {"host:12a", false, "", 0},
                                         {"host:0", false, "", 0}}) {
    SCOPED_TRACE(c.text);
    std::optional<RTcpipAddress> a = ParseTcpipAddress(c.text);
    ASSERT_EQ(a.has_value(), c.ok);
    // The host and port of refused cases are never checked.
    if (!c.ok) continue;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
  }
}

// A fresh CMultiplayer has no connection, so every session, player and message call fails or
// returns an empty value.
TEST(MultiplayerState, WithoutAConnectionEverythingFails) {
  CMultiplayer m;
  EXPECT_FALSE(m.CreateSession("s", 0, "p"));
  EXPECT_EQ(m.FindSessions(), 0);
  EXPECT_FALSE(m.JoinSession(0, "p"));
  EXPECT_EQ(m.FindPlayers(), 0);
  EXPECT_EQ(m.PlayerName(0), "");
  EXPECT_EQ(m.PlayerId(3), 0u);
  EXPECT_FALSE(m.DataWrite(1, RValue(1.0)));
  EXPECT_FALSE(m.Send(0, 1, RValue(1.0), true));
  EXPECT_FALSE(m.Receive(0));
  EXPECT_EQ(m.Count(0), 0);
  // An address with a port out of range sets up nothing and leaves the kind at kNoConnection.
  EXPECT_FALSE(m.InitTcpip("host:99999"));
  EXPECT_EQ(m.ConnectionKind(), kNoConnection);
  // A valid address is enough to set the connection kind. The next call fails, even with a valid
  // empty address, because one connection is already open.
  EXPECT_TRUE(m.InitTcpip("127.0.0.1:6000"));
  EXPECT_FALSE(m.InitTcpip(""));  // one connection at a time
  EXPECT_EQ(m.ConnectionKind(), kTcpip);
  // End drops the connection and returns the kind to kNoConnection.
  m.End();
  EXPECT_EQ(m.ConnectionKind(), kNoConnection);

  // Ids 1000001 and -1 are not stored, and an id never set reads as real 0. A string value comes
  // back as it was set.
  CSharedData data;
  data.Set(1000001, RValue(5.0));
  data.Set(-1, RValue(5.0));
  data.Set(3, RValue(RString("x")));
  EXPECT_EQ(data.Get(3).str.Str(), "x");
  EXPECT_EQ(data.Get(2).real, 0);
  EXPECT_EQ(data.Get(1000001).real, 0);
}

// Take(n) reads the first unread message from player n, or from anyone when n is 0. Count counts
// only unread messages, while Size also counts read ones that are still kept.
TEST(MultiplayerQueue, ReceivingByPlayerKeepsTheOthersUnread) {
  CMessageQueue q;
  q.Add(2, 10, RValue(1.0));
  q.Add(3, 11, RValue(2.0));
  q.Add(2, 12, RValue(3.0));
  EXPECT_EQ(q.Count(0), 3);
  EXPECT_EQ(q.Count(3), 1);
  // From player 3: the message of 2 before it stays unread.
  ASSERT_TRUE(q.Take(3));
  EXPECT_EQ(q.Count(0), 2);
  // From anyone: arrival order.
  EXPECT_EQ(q.Take(0)->id, 10);
  EXPECT_EQ(q.Take(0)->id, 12);
  EXPECT_FALSE(q.Take(0));
  q.Add(4, 13, RValue(4.0));
  q.Add(5, 14, RValue(5.0));
  // At this point 10, 11 and 12 are read and 13 and 14 are unread. Clearing player 4 removes 13
  // along with the three read ones, which leaves only 14.
  q.Clear(4);
  EXPECT_EQ(q.Size(), 1u);  // the read ones went with the cleared one
  EXPECT_EQ(q.Take(0)->id, 14);
}

// When the queue is full, Add drops the oldest read message to make room. If nothing has been
// read, the new message is lost instead.
TEST(MultiplayerQueue, AFullQueueDropsReadMessagesFirstThenNewOnes) {
  CMessageQueue q;
  for (int i = 0; i < static_cast<int>(kMaxQueue); ++i) q.Add(2, i, RValue(0.0));
  ASSERT_TRUE(q.Take(0));  // message 0 read
  q.Add(2, 5000, RValue(0.0));  // room made by dropping it
  EXPECT_EQ(q.Size(), kMaxQueue);
  q.Add(2, 5001, RValue(0.0));  // nothing read to drop: lost
  EXPECT_EQ(q.Count(0), static_cast<int32_t>(kMaxQueue));
  // Message 5001 was dropped and message 0 was read, so the oldest unread message is 1.
  EXPECT_EQ(q.Take(0)->id, 1);
}

}  // namespace
