// Small picture files written with each format's own library, for the
// tests of the picture decoders and of the resources that load them.
#pragma once

#include <gif_lib.h>
#include <png.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace picture_files {

using Bytes = std::vector<uint8_t>;

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A PNG written with libpng's own writer: `raw` holds the rows as the file
// stores them (16-bit samples big-endian, small depths packed).
inline Bytes WritePng(uint32_t width, uint32_t height, int colorType, int depth, bool interlace, const Bytes& raw,
                      const std::vector<png_color>& palette = {}, const Bytes& alphas = {}) {
  Bytes out;
  // The write function appends every chunk libpng produces to `out`, found again through the io
  // pointer; no flush function is needed for a memory target.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  // With Adam7 interlacing chosen here, png_write_image still takes whole rows in order and writes
  // the seven passes itself.
  png_set_IHDR(png, info, width, height, depth, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette and the tRNS alphas are written only when given; for a palette image the alphas
  // apply to the palette entries in order.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  png_write_info(png, info);
  // Each row's length comes from the buffer, so `raw` must hold `height` equal rows: a 3 x 2 RGB
  // image at depth 8 has 18 bytes and a stride of 9.
  const size_t stride = raw.size() / height;
  std::vector<png_bytep> rows(height);
  // libpng takes non-const row pointers but only reads them while writing.
  for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(raw.data()) + stride * y;
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG of 3-byte RGB or 1-byte grey pixels at the best quality.
inline Bytes WriteJpeg(int width, int height, int components, const Bytes& raw, bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // jpeg_mem_dest allocates the output buffer itself and sets `size` only once compression
  // finishes, so the bytes are copied afterwards and the buffer freed with std::free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // jpeg_set_defaults reads in_color_space, so that must be set first.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  // Rows go in one at a time from next_scanline: for a 4-wide RGB image, row 2 starts at byte 2 *
  // 4 * 3 = 24.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(raw.data()) + static_cast<size_t>(c.next_scanline) * width * components;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  jpeg_destroy_compress(&c);
  return out;
}

// A frame's rectangle within the screen, with `indices` holding `width` palette indices per row;
// `disposal` and `transparent` go into the frame's graphics control block.
struct GifFrame {
  int left, top, width, height;
  Bytes indices;  // rows top to bottom
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
  bool interlace = false;
};

// Black, red, green, blue.
inline const std::vector<GifColorType> kGifPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

inline Bytes WriteGif(int width, int height, const std::vector<GifFrame>& frames, bool trailer = true) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int n) {
        auto* o = static_cast<Bytes*>(g->UserData);
        o->insert(o->end(), data, data + n);
        return n;
      },
      &error);
  ColorMapObject* map = GifMakeMapObject(4, kGifPalette.data());
  // GIF89 is chosen because each frame carries a graphics control extension.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  for (const GifFrame& f : frames) {
    GraphicsControlBlock gcb{f.disposal, false, 0, f.transparent};
    GifByteType ext[4];
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr);
    std::vector<int> order;
    // giflib writes lines in the order given, so an interlaced frame's rows are sent in the four
    // passes' order: for 5 rows, 0, 4, 2, 1, 3.
    if (f.interlace) {
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < f.height; y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      Bytes row(f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
      EGifPutLine(gif, row.data(), f.width);
    }
  }
  // Closing writes the trailer byte ';' and frees `gif`.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  // Without `trailer`, the closing ';' is dropped to give a file that ends early.
  if (!trailer && !out.empty() && out.back() == ';') out.pop_back();
  return out;
}

}  // namespace picture_files
