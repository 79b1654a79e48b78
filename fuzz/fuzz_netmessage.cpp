// Fuzzes the readers of what arrives from other players: any bytes must
// read as a session packet, a search datagram or a game message, or be
// refused whole; what does read must write back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "multiplayer/DPlay_Low.h"

namespace {

void Same(const dplay::Bytes& again, const uint8_t* data, size_t size) {
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dplay;
  if (std::optional<RGameMessage> m = DecodeGameMessage(data, size)) Same(EncodeGameMessage(*m), data, size);
  if (std::optional<RSessionQuery> q = DecodeQuery(data, size)) Same(EncodeQuery(*q), data, size);
  if (std::optional<RSessionAnswer> a = DecodeAnswer(data, size)) Same(EncodeAnswer(*a), data, size);
  if (std::optional<RPacket> p = DecodePacket(data, size)) {
    switch (p->type) {
      case PacketType::Hello: Same(EncodeHello(p->hello), data, size); break;
      case PacketType::Welcome: Same(EncodeWelcome(p->welcome), data, size); break;
      case PacketType::Refuse: Same(EncodeRefuse(p->refuse), data, size); break;
      case PacketType::Joined: Same(EncodeJoined(p->joined), data, size); break;
      case PacketType::PeerHello: Same(EncodePeerHello(p->peerHello), data, size); break;
      case PacketType::Game:
        Same(EncodeGamePacket(p->game), data, size);
        (void)DecodeGameMessage(p->game.data(), p->game.size());
        break;
    }
  }
  return 0;
}
