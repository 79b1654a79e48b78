/*
 * Encodes and decodes three byte formats: game messages, connection packets that begin with a
 * version byte and a type byte, and session-finding datagrams that begin with a four-byte mark and
 * the version. CWriter appends little-endian fields to a buffer, and CReader reads them back. A
 * failed read in CReader sticks, so each decoder reads all its fields first and checks once at the
 * end. Every decoder gives nothing unless its input was read without overrun and, except for game
 * packets, consumed exactly.
 */
#include "multiplayer/DPlay_Low.h"

#include <algorithm>
#include <cstring>

namespace dplay {

namespace {

// Little-endian writing.
class CWriter {
public:
  void U8(uint8_t v) { out_.push_back(v); }
  // Byte i is v shifted right by 8·i, so 0x1234 is written as 0x34 then 0x12.
  void U16(uint16_t v) {
    for (int i = 0; i < 2; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Raw(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
  void Id(const Guid& g) { Raw(g.data(), g.size()); }
  // A name: one length byte and at most 255 bytes.
  void Name(const std::string& s) {
    // Longer names are cut, not refused, so the length byte always matches the bytes that follow.
    const size_t n = std::min(s.size(), kMaxName);
    U8(static_cast<uint8_t>(n));
    Raw(reinterpret_cast<const uint8_t*>(s.data()), n);
  }
  // Call once, when the packet is complete; the buffer is moved out of the writer.
  Bytes Take() { return std::move(out_); }

private:
  Bytes out_;
};

// Little-endian reading that remembers the first overrun: every read after
// it gives zeros, and Done() says whether the whole input was read exactly.
class CReader {
public:
  CReader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  // Written as a subtraction so that a huge k cannot wrap around; at_ never passes n_ because it
  // only advances after this check.
  bool Has(size_t k) const { return ok_ && n_ - at_ >= k; }
  uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  uint64_t U64() { return Take(8); }
  void Id(Guid& g) {
    if (!Has(g.size())) {
      ok_ = false;
      return;
    }
    std::memcpy(g.data(), p_ + at_, g.size());
    at_ += g.size();
  }
  std::string Chars(size_t k) {
    if (!Has(k)) {
      ok_ = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p_ + at_), k);
    at_ += k;
    return s;
  }
  // The length byte comes first; if it overran, Chars then fails as well, because ok_ is already
  // false.
  std::string Name() { return Chars(U8()); }
  void Fail() { ok_ = false; }
  bool Ok() const { return ok_; }
  bool Done() const { return ok_ && at_ == n_; }
  // Zero after a failure, so callers that size things by it allocate nothing.
  size_t Left() const { return ok_ ? n_ - at_ : 0; }
  const uint8_t* Here() const { return p_ + at_; }

private:
  // Assembles the value with the first byte lowest; on overrun at_ stays put and the value is 0.
  uint64_t Take(size_t k) {
    if (!Has(k)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < k; ++i) v |= uint64_t{p_[at_ + i]} << (8 * i);
    at_ += k;
    return v;
  }
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
  bool ok_ = true;
};

// DecodePacket checks these two bytes in the same order before anything else.
void Header(CWriter& w, PacketType type) {
  w.U8(kProtocolVersion);
  w.U8(static_cast<uint8_t>(type));
}

// Without the token this is 4 + 1 + name + 4 + 2 bytes, at least 11, which is the bound
// DecodePacket uses for a player count; the 8-byte token is sent only in Joined.
void WritePlayer(CWriter& w, const RPlayerInfo& p, bool withToken) {
  w.U32(p.id);
  w.Name(p.name);
  w.U32(p.ip);
  w.U16(p.port);
  if (withToken) w.U64(p.token);
}
RPlayerInfo ReadPlayer(CReader& r, bool withToken) {
  RPlayerInfo p;
  p.id = r.U32();
  p.name = r.Name();
  p.ip = r.U32();
  p.port = r.U16();
  if (withToken) p.token = r.U64();
  return p;
}

// The datagrams that find sessions start with their own marks, which no
// packet of a connection can start with.
constexpr uint8_t kQueryMark[4] = {'K', 'V', 'M', 'Q'};
constexpr uint8_t kAnswerMark[4] = {'K', 'V', 'M', 'A'};

// The marks are nonzero letters, so zeros from an overrun never match them; Ok() still guards the
// version byte, which could be a zero from overrun.
bool ReadMark(CReader& r, const uint8_t (&mark)[4]) {
  for (uint8_t m : mark)
    if (r.U8() != m) return false;
  return r.U8() == kProtocolVersion && r.Ok();
}

}  // namespace

// ---------------------------------------------------------------- game messages

Bytes EncodeGameMessage(const RGameMessage& m) {
  CWriter w;
  // Layout: kind byte, 4-byte id, string flag, then either a 4-byte length with that many bytes or
  // the 8 bytes of the double.
  w.U8(m.isMessage ? 1 : 0);
  w.U32(static_cast<uint32_t>(m.id));
  if (m.value.IsString()) {
    const std::string_view text = m.value.str.View();
    // Strings beyond kMaxMessageString are cut, and the written length is the cut one.
    const size_t n = std::min(text.size(), kMaxMessageString);
    w.U8(1);
    w.U32(static_cast<uint32_t>(n));
    w.Raw(reinterpret_cast<const uint8_t*>(text.data()), n);
  } else {
    w.U8(0);
    uint64_t bits;
    // Copying the bit pattern lets the decoder restore the exact double, NaN and negative zero
    // included.
    std::memcpy(&bits, &m.value.real, sizeof bits);
    w.U64(bits);
  }
  return w.Take();
}

std::optional<RGameMessage> DecodeGameMessage(const uint8_t* data, size_t size) {
  CReader r(data, size);
  RGameMessage m;
  const uint8_t kind = r.U8();
  m.id = static_cast<int32_t>(r.U32());
  const uint8_t isString = r.U8();
  // Reads that failed give zeros, which would pass the range tests, so Ok() is checked together
  // with them.
  if (!r.Ok() || kind > 1 || isString > 1) return std::nullopt;
  m.isMessage = kind == 1;
  if (isString) {
    const uint32_t n = r.U32();
    // An oversized length is refused before any string is built; a shorter input makes Chars fail,
    // and Done catches that.
    if (n > kMaxMessageString) return std::nullopt;
    m.value = RValue(RString(r.Chars(n)));
  } else {
    const uint64_t bits = r.U64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    m.value = RValue(v);
  }
  // Trailing bytes, or a failed read of the string or the double, reject the message.
  if (!r.Done()) return std::nullopt;
  return m;
}

// ---------------------------------------------------------------- session packets

Bytes EncodeHello(const RHello& h) {
  CWriter w;
  Header(w, PacketType::Hello);
  w.Id(h.game);
  w.Name(h.name);
  w.U16(h.port);
  return w.Take();
}

Bytes EncodeWelcome(const RWelcome& v) {
  CWriter w;
  Header(w, PacketType::Welcome);
  w.U32(v.yourId);
  w.U64(v.yourToken);
  w.Name(v.sessionName);
  w.U8(v.migrateHost ? 1 : 0);
  w.U32(v.maxPlayers);
  w.U32(v.hostId);
  // The count and the loop share the 0xFFFF cap, so the count always equals the players written.
  w.U16(static_cast<uint16_t>(std::min<size_t>(v.players.size(), 0xFFFF)));
  for (size_t i = 0; i < v.players.size() && i < 0xFFFF; ++i) WritePlayer(w, v.players[i], false);
  return w.Take();
}

Bytes EncodeRefuse(RefuseReason reason) {
  CWriter w;
  Header(w, PacketType::Refuse);
  w.U8(static_cast<uint8_t>(reason));
  return w.Take();
}

Bytes EncodeJoined(const RPlayerInfo& p) {
  CWriter w;
  Header(w, PacketType::Joined);
  WritePlayer(w, p, true);
  return w.Take();
}

Bytes EncodePeerHello(const RPeerHello& h) {
  CWriter w;
  Header(w, PacketType::PeerHello);
  w.Id(h.game);
  w.U32(h.id);
  w.U64(h.token);
  return w.Take();
}

Bytes EncodeGamePacket(const Bytes& message) {
  CWriter w;
  Header(w, PacketType::Game);
  w.Raw(message.data(), message.size());
  return w.Take();
}

std::optional<RPacket> DecodePacket(const uint8_t* data, size_t size) {
  // Oversized input is refused before any field is read.
  if (size > kMaxPacket) return std::nullopt;
  CReader r(data, size);
  if (r.U8() != kProtocolVersion) return std::nullopt;
  RPacket p;
  const uint8_t type = r.U8();
  if (!r.Ok()) return std::nullopt;
  switch (type) {
    case uint8_t(PacketType::Hello):
      r.Id(p.hello.game);
      p.hello.name = r.Name();
      p.hello.port = r.U16();
      break;
    case uint8_t(PacketType::Welcome): {
      p.welcome.yourId = r.U32();
      p.welcome.yourToken = r.U64();
      p.welcome.sessionName = r.Name();
      const uint8_t flags = r.U8();
      // Any flag byte other than 0 or 1 fails the read, and Done then rejects the packet.
      if (flags > 1) r.Fail();
      p.welcome.migrateHost = flags == 1;
      p.welcome.maxPlayers = r.U32();
      p.welcome.hostId = r.U32();
      const uint16_t count = r.U16();
      // Each player takes at least 11 bytes: a count beyond what is left
      // is a lie, found before anything is allocated for it.
      if (!r.Ok() || size_t{count} * 11 > r.Left()) return std::nullopt;
      // Stops at the first failure instead of filling the list with zeroed players.
      for (uint16_t i = 0; i < count && r.Ok(); ++i) p.welcome.players.push_back(ReadPlayer(r, false));
      break;
    }
    case uint8_t(PacketType::Refuse): {
      const uint8_t reason = r.U8();
      // Only reasons 1 to 3 are accepted.
      if (reason < 1 || reason > 3) r.Fail();
      p.refuse = static_cast<RefuseReason>(reason);
      break;
    }
    case uint8_t(PacketType::Joined):
      p.joined = ReadPlayer(r, true);
      break;
    case uint8_t(PacketType::PeerHello):
      r.Id(p.peerHello.game);
      p.peerHello.id = r.U32();
      p.peerHello.token = r.U64();
      break;
    case uint8_t(PacketType::Game):
      // The message itself is checked when the game reads it.
      p.game.assign(r.Here(), r.Here() + r.Left());
      return p.game.empty() ? std::nullopt : std::optional<RPacket>(std::move(p));
    default:
      return std::nullopt;
  }
  p.type = static_cast<PacketType>(type);
  // Rejects a packet with trailing bytes or any failed read, since Done is false once ok_ is.
  if (!r.Done()) return std::nullopt;
  return p;
}

// ---------------------------------------------------------------- finding sessions

Bytes EncodeQuery(const RSessionQuery& q) {
  CWriter w;
  // The mark stands where a connection packet keeps its version byte, so the two kinds cannot be
  // confused.
  w.Raw(kQueryMark, 4);
  w.U8(kProtocolVersion);
  w.Id(q.game);
  return w.Take();
}

Bytes EncodeAnswer(const RSessionAnswer& a) {
  CWriter w;
  w.Raw(kAnswerMark, 4);
  w.U8(kProtocolVersion);
  w.Id(a.game);
  w.Id(a.instance);
  w.Name(a.name);
  w.U32(a.players);
  w.U32(a.maxPlayers);
  return w.Take();
}

std::optional<RSessionQuery> DecodeQuery(const uint8_t* data, size_t size) {
  CReader r(data, size);
  if (!ReadMark(r, kQueryMark)) return std::nullopt;
  RSessionQuery q;
  r.Id(q.game);
  // Fails when the id was short or extra bytes follow.
  if (!r.Done()) return std::nullopt;
  return q;
}

std::optional<RSessionAnswer> DecodeAnswer(const uint8_t* data, size_t size) {
  CReader r(data, size);
  // Reads the fields in the order EncodeAnswer writes them: mark and version, two ids, name, then
  // the two counts.
  if (!ReadMark(r, kAnswerMark)) return std::nullopt;
  RSessionAnswer a;
  r.Id(a.game);
  r.Id(a.instance);
  a.name = r.Name();
  a.players = r.U32();
  a.maxPlayers = r.U32();
  if (!r.Done()) return std::nullopt;
  return a;
}

}  // namespace dplay
