// The language's value: a real number or an 8-bit string.
//
// Values are copied all the time (arguments, variables, array elements), so
// copying one never allocates: the text is an immutable, reference-counted
// buffer shared between copies. The runner runs the language on one thread
// only, so the counts are plain integers.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class CStream;

// Immutable 8-bit text shared between copies. The empty text holds no
// buffer.
class RString {
public:
  RString() noexcept = default;
  RString(std::string_view text);  // NOLINT: texts convert implicitly
  RString(const char* text) : RString(std::string_view(text)) {}
  RString(const std::string& text) : RString(std::string_view(text)) {}
  // The one-character text c, shared: making it allocates nothing.
  static RString Char(char c);
  RString(const RString& other) noexcept : rep_(other.rep_) {
    if (rep_) ++rep_->refs;
  }
  RString(RString&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
  RString& operator=(const RString& other) noexcept {
    Rep* taken = other.rep_;  // read first: `other` may be this string
    if (taken) ++taken->refs;
    if (rep_) Release();
    rep_ = taken;
    return *this;
  }
  RString& operator=(RString&& other) noexcept {
    if (this != &other) {
      if (rep_) Release();
      rep_ = std::exchange(other.rep_, nullptr);
    }
    return *this;
  }
  ~RString() {
    if (rep_) Release();
  }

  size_t Size() const { return rep_ ? rep_->size : 0; }
  bool Empty() const { return rep_ == nullptr; }
  const char* Data() const { return rep_ ? rep_->Chars() : ""; }
  std::string_view View() const { return {Data(), Size()}; }
  std::string Str() const { return std::string(View()); }
  // Appends text. When this is the only reference to its buffer, the buffer
  // grows in place (by doubling), so building a string piece by piece costs
  // time in proportion to its length.
  void Append(std::string_view more);
  operator std::string_view() const { return View(); }  // NOLINT

  friend void swap(RString& a, RString& b) noexcept { std::swap(a.rep_, b.rep_); }

  friend bool operator==(const RString& a, const RString& b) { return a.rep_ == b.rep_ || a.View() == b.View(); }
  friend std::strong_ordering operator<=>(const RString& a, const RString& b) { return a.View() <=> b.View(); }

private:
  struct Rep {
    size_t refs;
    size_t size;
    size_t capacity;
    char* Chars() { return reinterpret_cast<char*>(this + 1); }
  };
  static Rep* Allocate(size_t capacity);
  // Drops this reference to a buffer that exists.
  void Release() noexcept {
    if (--rep_->refs == 0) Free(rep_);
    rep_ = nullptr;
  }
  static void Free(Rep* rep) noexcept;
  Rep* rep_ = nullptr;
};

// The numbers of the two kinds, as the constants ty_real and ty_string.
constexpr int32_t VALUE_REAL = 0;
constexpr int32_t VALUE_STRING = 1;

struct RValue {
  int32_t kind = VALUE_REAL;
  double real = 0.0;
  // Both payload fields always exist; the one `kind` does not select is
  // carried along by copies and ignored by arithmetic.
  RString str;

  RValue() = default;
  explicit RValue(double v) : real(v) {}
  explicit RValue(RString s) : kind(VALUE_STRING), str(std::move(s)) {}

  static RValue Real(double v) { return RValue(v); }
  static RValue String(RString s) { return RValue(std::move(s)); }

  friend void swap(RValue& a, RValue& b) noexcept {
    std::swap(a.kind, b.kind);
    std::swap(a.real, b.real);
    swap(a.str, b.str);
  }

  bool IsReal() const { return kind == VALUE_REAL; }
  bool IsString() const { return kind == VALUE_STRING; }
  // A condition holds for a real of at least 0.5.
  bool IsTrue() const { return kind == VALUE_REAL && real >= 0.5; }
};

// Whether `v` is a plain real: a real without text.
[[gnu::always_inline]] inline bool IsPlainReal(const RValue& v) { return v.kind == VALUE_REAL && v.str.Empty(); }

// Whether `v` is a plain real, and that real in `out`.
[[gnu::always_inline]] inline bool ReadPlainReal(const RValue& v, double& out) {
  if (!IsPlainReal(v)) return false;
  out = v.real;
  return true;
}

// Makes `v` the plain real x: a real without text. Kept inline even in the
// largest routines (the compact interpreter's), where a call costs more than it.
[[gnu::always_inline]] inline void SetReal(RValue& v, double x) {
  v.kind = VALUE_REAL;
  v.real = x;
  if (!v.str.Empty()) v.str = RString();
}

// One value in a stream: kind (int), real (double), str (string). A stored
// kind other than the string kind reads as a real.
void WriteValue(CStream& s, const RValue& v);
RValue ReadValue(CStream& s);
