// Fonts in project folders: a family, a size, a style and a range of
// characters, rendered into the glyph table and the atlas when the game is
// built; or, as --unpack writes them, the table and the atlas themselves.
#include "Pack_Json.h"
#include "platform/Platform_Font.h"
#include "resources/Font_Render.h"
#include "resources/Graphics_Picture.h"

namespace pack {

namespace {

// Reads a font as --unpack writes it: the glyph table as listed and the atlas as given, with no
// rendering. It is called only when the entry holds "glyphs", so List below returns a list and
// never null. Size and character range are taken as given and are not checked here.
void LoadStored(Fields& f, const CProjectReader& r, records::FontData& out) {
  const json* glyphs = f.List("glyphs");
  for (size_t i = 0; i < glyphs->size(); ++i) {
    std::string where = f.Where("glyphs") + "[" + std::to_string(i) + "]";
    const json& g = (*glyphs)[i];
    if (!g.is_array() || g.size() != 7)
      throw PackError(where + ": expected [code, x, y, width, height, advance, offset]");
    int32_t code = Fields::ToInt(g[0], where);
    // The code is the index into out.glyphs, so this check bounds that index. A code listed twice
    // keeps the values of its later entry.
    if (code < 0 || code > 255) throw PackError(where + ": a character code is 0 to 255");
    records::Glyph& glyph = out.glyphs[static_cast<size_t>(code)];
    // The six glyph fields in the stored order, filled from g[1] to g[6]. For example, [65, 0, 0,
    // 8, 12, 9, 0] makes glyph 65 an 8 x 12 cell at 0, 0 with advance 9 and offset 0.
    int32_t* fields[] = {&glyph.x, &glyph.y, &glyph.width, &glyph.height, &glyph.advance, &glyph.offset};
    for (size_t k = 0; k < 6; ++k) *fields[k] = Fields::ToInt(g[k + 1], where);
  }
  std::string atlas = f.File("atlas");
  // With an atlas picture, the picture alone gives the atlas size. Without one, the size comes
  // from atlas_width and atlas_height below, and no pixels are stored, which matches what
  // SaveResource writes for an empty atlas.
  if (!atlas.empty()) {
    if (f.Has("atlas_width") || f.Has("atlas_height"))
      throw PackError(f.Where() + ": the atlas picture gives the atlas size");
    int32_t width = 0, height = 0;
    std::optional<std::vector<uint8_t>> grey = DecodeGreyPNG(r.File(atlas), width, height);
    if (!grey) throw PackError(r.Path(atlas).string() + ": not a PNG picture that can be read");
    out.atlas = std::move(*grey);
    out.atlasWidth = width;
    out.atlasHeight = height;
  }
  // After an atlas picture these keys are absent, as checked above, so the picture's size stays.
  f.Int("atlas_width", out.atlasWidth);
  f.Int("atlas_height", out.atlasHeight);
}

// Builds a font from its description: it checks the settings and renders the glyph table and the
// atlas from the font installed on this machine. The range check accepts, for example, first 32
// and last 127, and rejects first 200 and last 100.
void Render(Fields& f, records::FontData& out) {
  for (const char* key : {"atlas", "atlas_width", "atlas_height"})
    if (f.Has(key)) throw PackError(f.Where(key) + ": an atlas is given only together with its \"glyphs\"");
  if (out.fontName.empty()) throw PackError(f.Where() + ": a font needs the family of its \"font\"");
  if (out.size <= 0) throw PackError(f.Where("size") + ": expected a size of 1 or more");
  if (out.first < 0 || out.last > 255 || out.first > out.last)
    throw PackError(f.Where() + ": the characters \"first\" to \"last\" lie within 0 to 255, first not after last");
  // fontName holds Windows-1252 text, read through Fields::Text. The platform lookup and the
  // messages need it in UTF-8.
  std::string family = AnsiToUtf8(out.fontName);
  if (!platform::FontFamilyInstalled(family))
    throw PackError(f.Where("font") + ": the font \"" + family + "\" is not installed on this machine");
  if (!RenderFont(out)) throw PackError(f.Where("font") + ": this machine has no font to render \"" + family + "\" with");
}

}  // namespace

// The shared fields are read first so that both paths see them; only Render checks them.
void LoadResource(Fields& f, CProjectReader& r, records::FontData& out) {
  f.Text("font", out.fontName);
  f.Int("size", out.size);
  f.Bool("bold", out.bold);
  f.Bool("italic", out.italic);
  f.Int("first", out.first);
  f.Int("last", out.last);
  if (f.Has("glyphs")) LoadStored(f, r, out);
  else Render(f, out);
}

void SaveResource(json& j, const records::FontData& v, CProjectWriter& w, const std::string& base) {
  j["font"] = AnsiToUtf8(v.fontName);
  j["size"] = v.size;
  j["bold"] = v.bold;
  j["italic"] = v.italic;
  j["first"] = v.first;
  j["last"] = v.last;
  json glyphs = json::array();
  for (size_t c = 0; c < v.glyphs.size(); ++c) {
    const records::Glyph& g = v.glyphs[c];
    // A glyph equal to the default is left out, and its slot is untouched on loading. The code is
    // the slot index c.
    if (g == records::Glyph{}) continue;
    glyphs.push_back(json::array({c, g.x, g.y, g.width, g.height, g.advance, g.offset}));
  }
  // "glyphs" is always written, so a saved font loads back through LoadStored and is never
  // rendered again.
  j["glyphs"] = std::move(glyphs);
  // The product is taken in size_t so that it cannot overflow int32_t. A size that is not positive
  // gives 0 cells. For example, 256 x 128 expects 32768 bytes, one grey byte per pixel.
  size_t cells = v.atlasWidth > 0 && v.atlasHeight > 0
                     ? static_cast<size_t>(v.atlasWidth) * static_cast<size_t>(v.atlasHeight)
                     : 0;
  // Pixels that match the size become a PNG file under fonts/. No pixels keep only the size.
  // Pixels with a size of zero, or with the wrong count, are an error.
  if (cells > 0 && v.atlas.size() == cells) {
    std::string file = w.NewFile("fonts", base, ".png");
    w.Write(file, EncodeGreyPNG(v.atlasWidth, v.atlasHeight, v.atlas));
    j["atlas"] = file;
  } else if (v.atlas.empty()) {
    j["atlas_width"] = v.atlasWidth;
    j["atlas_height"] = v.atlasHeight;
  } else {
    throw PackError("its atlas holds " + SizeText(v.atlas.size()) + ", not the " + std::to_string(v.atlasWidth) +
                    " x " + std::to_string(v.atlasHeight) + " of its size");
  }
}

void ListResource(const records::FontData& v, CListing& out) {
  out.Text("font", v.fontName);
  out.Int("size", v.size);
  out.Bool("bold", v.bold);
  out.Bool("italic", v.italic);
  out.Int("first", v.first);
  out.Int("last", v.last);
  out.Line("atlas") << v.atlasWidth << " x " << v.atlasHeight << ", " << SizeText(v.atlas.size()) << "\n";
  // The count and the items below both skip default glyphs, in the same way as SaveResource.
  size_t used = 0;
  for (const records::Glyph& g : v.glyphs) used += g == records::Glyph{} ? 0 : 1;
  out.Line("glyphs") << used << "\n";
  out.In();
  for (size_t c = 0; c < v.glyphs.size(); ++c) {
    const records::Glyph& g = v.glyphs[c];
    if (g == records::Glyph{}) continue;
    out.Item(c) << "at " << g.x << ", " << g.y << ", " << g.width << " x " << g.height
                                            << ", advance " << g.advance << ", offset " << g.offset << "\n";
  }
  out.Out();
}

}  // namespace pack
