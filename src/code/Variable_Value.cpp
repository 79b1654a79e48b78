/*
 * Implements RString's buffer handling and the stream form of values. A buffer is a single
 * allocation: the Rep header, then its characters with no terminating zero. Copies share the
 * buffer, and Release frees it when the count reaches zero.
 */
#include "code/Variable_Value.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runner/Support_Stream.h"

RString::Rep* RString::Allocate(size_t capacity) {
  void* mem = ::operator new(sizeof(Rep) + capacity);
  // The count starts at 1 for the string that makes the buffer, and the size at 0 until the caller
  // fills it.
  return new (mem) Rep{1, 0, capacity};
}

RString::RString(std::string_view text) {
  // Empty text gets no buffer, so Empty() stays true and copies cost nothing.
  if (text.empty()) return;
  rep_ = Allocate(text.size());
  rep_->size = text.size();
  std::memcpy(rep_->Chars(), text.data(), text.size());
}

RString RString::Char(char c) {
  // One buffer per byte value, made once; each copy only counts a reference.
  static const auto* const table = [] {
    auto* t = new RString[256];
    for (int i = 0; i < 256; ++i) {
      const char one = static_cast<char>(i);
      t[i] = RString(std::string_view(&one, 1));
    }
    return t;
  }();
  return table[static_cast<unsigned char>(c)];
}

void RString::Append(std::string_view more) {
  if (more.empty()) return;
  const size_t size = Size();
  // The buffer grows in place only when no other copy shares it and the text fits; writing into a
  // shared buffer would change every copy.
  if (rep_ && rep_->refs == 1 && size + more.size() <= rep_->capacity) {
    std::memcpy(rep_->Chars() + size, more.data(), more.size());
    rep_->size += more.size();
    return;
  }
  // A new buffer: doubled when this one was ours alone, so that repeated
  // appends find room.
  const size_t wanted = size + more.size();
  // For example, a sole owner with capacity 8 and size 8 that appends 1 byte gets max(9, 16) = 16.
  // A shared buffer gets exactly 9.
  const size_t capacity = rep_ && rep_->refs == 1 ? std::max(wanted, 2 * rep_->capacity) : wanted;
  Rep* grown = Allocate(capacity);
  if (size) std::memcpy(grown->Chars(), Data(), size);
  std::memcpy(grown->Chars() + size, more.data(), more.size());
  grown->size = wanted;
  // The old reference is released only after its bytes are copied, because Data() pointed into it.
  if (rep_) Release();
  rep_ = grown;
}

void RString::Free(Rep* rep) noexcept {
  rep->~Rep();
  ::operator delete(rep);
}

void WriteValue(CStream& s, const RValue& v) {
  WriteInt(s, v.kind);
  WriteReal(s, v.real);
  WriteString(s, v.str.View());
}

RValue ReadValue(CStream& s) {
  RValue v;
  // Any stored kind other than the string kind is read as a real.
  v.kind = ReadInt(s) == VALUE_STRING ? VALUE_STRING : VALUE_REAL;
  v.real = ReadReal(s);
  v.str = RString(ReadStringView(s));
  return v;
}
