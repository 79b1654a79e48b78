#include "platform/Platform_Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Families of the classic Windows desktop and the faces that stand in for
// them with the same metrics.
struct FamilyAlias {
  // The name a game asks for, compared ignoring case; `local` is the family fontconfig is asked
  // for instead.
  const char* windows;
  const char* local;
};
constexpr FamilyAlias kAliases[] = {
    {"MS Sans Serif", "Liberation Sans"},  {"Microsoft Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},         {"Verdana", "Liberation Sans"},
    {"Segoe UI", "Liberation Sans"},       {"System", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},      {"Georgia", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
    {"Lucida Console", "Liberation Mono"}, {"Consolas", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},       {"Terminal", "Liberation Mono"},
};

// Lengths must match first; each byte goes through unsigned char so that std::tolower never sees a
// negative value.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Fontconfig, set up on first use. The configuration is released at exit,
// so that leak checkers see none of fontconfig's own allocations left
// behind.
bool FontConfigReady() {
  // Runs once, on the first call; a failed FcInit is remembered and never retried.
  static bool ready = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit(FcFini);
    return true;
  }();
  return ready;
}

// The process's FreeType library, made on first use and kept to the end.
FT_Library Library() {
  // A failed init leaves nullptr for good, and OpenFont then returns nothing.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// For example "arial" equals "Arial" ignoring case, so fontconfig is asked for Liberation Sans. On
// failure `file` and `index` keep their old values.
bool FindFontFile(std::string_view family, bool bold, bool italic, std::string& file, int& index) {
  if (!FontConfigReady()) return false;
  std::string name(family);
  for (const FamilyAlias& a : kAliases)
    if (EqualNoCase(family, a.windows)) name = a.local;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // The configuration's rules and defaults have to be filled into the pattern before FcFontMatch
  // can match it.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  bool ok = false;
  if (match) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
      file = reinterpret_cast<const char*>(path);
      // FcPatternGetInteger leaves `index` as it is when the match has no FC_INDEX, so 0 is the
      // default.
      index = 0;
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      ok = true;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return ok;
}

class CFreeTypeFont final : public CFont {
public:
  CFreeTypeFont(FT_Face face, std::string file) : face_(face), file_(std::move(file)) {}
  ~CFreeTypeFont() override { FT_Done_Face(face_); }

  // Metrics are 26.6 fixed point: adding 63 and then shifting by 6 rounds up, so 700 (10.94 px)
  // gives 11.
  int Ascent() const override { return static_cast<int>((face_->size->metrics.ascender + 63) >> 6); }
  int Descent() const override { return static_cast<int>((-face_->size->metrics.descender + 63) >> 6); }
  const std::string& FileName() const override { return file_; }

  bool RenderGlyph(uint32_t codepoint, GlyphImage& out) override {
    FT_UInt index = FT_Get_Char_Index(face_, codepoint);
    // Reset first, so that a failed load returns an all-zero image.
    out = GlyphImage{};
    if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_NORMAL) != 0) return false;
    FT_GlyphSlot g = face_->glyph;
    // This is read before rendering, which turns the slot's format into a bitmap.
    out.outline = g->format == FT_GLYPH_FORMAT_OUTLINE;
    if (g->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = g->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    // Adding 32 rounds to the nearest pixel: 608 (9.5 px) gives 10.
    out.advance = static_cast<int>((g->advance.x + 32) >> 6);
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
      // Rows step by pitch, which can be wider than the width or negative, so the offset is
      // computed signed.
      const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Mono rows pack 8 pixels to a byte, high bit first: x = 10 reads bit 5 of byte 1.
        for (int x = 0; x < out.width; ++x) dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      } else {
        std::memcpy(dst, src, static_cast<size_t>(out.width));
      }
    }
    // Index 0 is the missing glyph: its box is still rendered, but the result is false.
    return index != 0;
  }

private:
  FT_Face face_;
  std::string file_;
};

}  // namespace

std::unique_ptr<CFont> OpenFont(std::string_view family, int pixelHeight, bool bold, bool italic) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  std::string file;
  int index = 0;
  if (!FindFontFile(family, bold, italic, file, index)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), index, &face) != 0) return nullptr;
  // Heights below 1 become 1; a width of 0 takes the height. The face is freed here, and on
  // success CFreeTypeFont owns it.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight > 0 ? pixelHeight : 1)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return std::make_unique<CFreeTypeFont>(face, std::move(file));
}

bool FontFamilyInstalled(std::string_view family) {
  // Alias names count as installed without asking fontconfig.
  for (const FamilyAlias& a : kAliases)
    if (EqualNoCase(family, a.windows)) return true;
  if (!FontConfigReady()) return false;
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetCreate();
  FcObjectSetAdd(objects, FC_FAMILY);
  // Only the family is requested, because only whether any font is listed matters.
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace platform
