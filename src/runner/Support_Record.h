// Reading records field by field through their Visit* lists.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/Graphics_Bitmap32.h"
#include "runner/Support_Stream.h"

class CRecordReader {
public:
  explicit CRecordReader(CStream& s) : s_(s) {}

  void BeginGroup(const char*) {}
  void EndGroup() {}
  void Bool(const char*, bool& v) { v = ReadBool(s_); }
  void Int(const char*, int32_t& v) { v = ReadInt(s_); }
  void Text(const char*, std::string& v) { v = ReadString(s_); }
  // A compressed block holding text.
  void Block(const char*, std::string& v) {
    // Inflated straight into the text, without a buffer in between.
    std::string text;
    InflateTo(ReadCompressedSpan(s_),
              [&](const uint8_t* data, size_t n) { text.append(reinterpret_cast<const char*>(data), n); });
    v = std::move(text);
  }
  // A picture, decoded; nothing when it is not stored or cannot be decoded.
  void Bitmap(const char*, std::unique_ptr<CBitmap32>& v, bool stored) { v = stored ? ReadBitmap(s_) : nullptr; }
  // A picture kept as its BMP file.
  void Bitmap(const char*, std::optional<std::vector<uint8_t>>& v, bool stored) {
    v.reset();
    if (stored && ReadBool(s_)) {
      CStream block = ReadCompressed(s_);
      v = block.TakeBytes();
    }
  }
  // A count, then that many pairs of texts.
  void Constants(const char*, std::vector<std::string>& names, std::vector<std::string>& values) {
    names.clear();
    values.clear();
    int32_t count = ReadInt(s_);
    for (int32_t i = 0; i < count; ++i) {
      names.push_back(ReadString(s_));
      values.push_back(ReadString(s_));
    }
  }

private:
  CStream& s_;
};
