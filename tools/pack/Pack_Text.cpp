// Text conversion between game.json (UTF-8) and game texts (Windows-1252).
#include <cstdio>

#include "Pack_Game.h"
#include "platform/Platform_Font.h"
#include "platform/Platform_UI.h"

namespace pack {

// A direct pass-through to the platform conversion.
std::string AnsiToUtf8(const std::string& ansi) { return platform::AnsiToUtf8(ansi); }

std::string Utf8ToAnsi(const std::string& utf8, const std::string& where) {
  std::string out;
  out.reserve(utf8.size());
  // The lead byte sets the sequence length and its payload bits, and each continuation byte must
  // be 10xxxxxx and adds 6 bits. For example, "é" is C3 A9, so cp = (0x03 << 6) | 0x29 = 0xE9. A
  // sequence cut off by the end of the text throws.
  for (size_t i = 0; i < utf8.size();) {
    uint8_t b = static_cast<uint8_t>(utf8[i]);
    uint32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1Fu;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0Fu;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07u;
      len = 4;
    } else {
      throw PackError(where + ": the text is not valid UTF-8");
    }
    if (i + len > utf8.size()) throw PackError(where + ": the text is not valid UTF-8");
    for (size_t k = 1; k < len; ++k) {
      uint8_t c = static_cast<uint8_t>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) throw PackError(where + ": the text is not valid UTF-8");
      cp = (cp << 6) | (c & 0x3Fu);
    }
    i += len;
    // The code page holds 256 characters; find the byte that stands for cp.
    int found = -1;
    // Code points below 0x80 and from 0xA0 to 0xFF map to the byte of the same value. Every other
    // code point is looked up among the bytes 0x80 to 0x9F through AnsiToCodepoint.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      found = static_cast<int>(cp);
    } else {
      for (int byte = 0x80; byte < 0xA0; ++byte)
        if (platform::AnsiToCodepoint(static_cast<uint8_t>(byte)) == cp) found = byte;
    }
    // For example, a CJK character such as U+4E2D finds no byte, and the error names it as
    // "U+4E2D".
    if (found < 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      throw PackError(where + ": the character " + hex + " has no place in the games' 8-bit text (Windows-1252)");
    }
    out += static_cast<char>(found);
  }
  return out;
}

}  // namespace pack
