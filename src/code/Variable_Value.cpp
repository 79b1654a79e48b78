#include "code/Variable_Value.h"

#include <cstring>
#include <new>

#include "runner/Support_Stream.h"

RString::RString(std::string_view text) {
  if (text.empty()) return;
  void* mem = ::operator new(sizeof(Rep) + text.size());
  rep_ = new (mem) Rep{1, text.size()};
  std::memcpy(rep_->Chars(), text.data(), text.size());
}

void RString::Release() noexcept {
  if (rep_ && --rep_->refs == 0) {
    rep_->~Rep();
    ::operator delete(rep_);
  }
  rep_ = nullptr;
}

void WriteValue(CStream& s, const RValue& v) {
  WriteInt(s, v.kind);
  WriteReal(s, v.real);
  WriteString(s, v.str.View());
}

RValue ReadValue(CStream& s) {
  RValue v;
  v.kind = ReadInt(s) == VALUE_STRING ? VALUE_STRING : VALUE_REAL;
  v.real = ReadReal(s);
  v.str = RString(ReadStringView(s));
  return v;
}
