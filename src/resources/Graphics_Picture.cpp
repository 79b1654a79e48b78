#include "resources/Graphics_Picture.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/Platform_File.h"
#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Image.h"

namespace {

// Sizes that headers ask for are checked before any pixel memory is taken,
// so that a hostile or damaged header cannot make a huge allocation.
constexpr int64_t kMaxSide = kMaxImageSide;
constexpr int64_t kMaxPixels = kMaxImagePixels;
constexpr bool SizeAllowed(int64_t width, int64_t height) { return ImageSizeAllowed(width, height); }

// The colour that shows through where a picture without alpha of its own
// is transparent, so that the colour key finds it again.
constexpr uint32_t kTransparentFill = MakePixel(255, 64, 128, 0);

// Turns rows of R, G, B, A bytes, written over the pixel memory, into
// pixel words.
void PackRGBA(CBitmap32& image) {
  uint32_t* p = image.Pixels();
  const size_t n = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  for (size_t i = 0; i < n; ++i) {
    uint8_t b[4];
    std::memcpy(b, p + i, 4);
    p[i] = MakePixel(b[3], b[0], b[1], b[2]);
  }
}

// ---------------------------------------------------------------------------
// BMP

// The size a BMP header claims, read before the decoder allocates: the
// info header starts at 14 with its own size (12 for the old header with
// 16-bit sizes, at least 40 for the others with signed 32-bit ones, a
// negative height meaning top-down) and lies inside the file.
std::optional<PictureSize> BmpSize(std::span<const uint8_t> f) {
  if (f.size() < 26) return std::nullopt;
  auto u16 = [&](size_t at) { return uint32_t{f[at]} | (uint32_t{f[at + 1]} << 8); };
  auto i32 = [&](size_t at) { return static_cast<int32_t>(u16(at) | (u16(at + 2) << 16)); };
  uint32_t infoSize = u16(14) | (u16(16) << 16);
  if ((infoSize != 12 && infoSize < 40) || 14 + uint64_t{infoSize} > f.size()) return std::nullopt;
  if (infoSize == 12) return PictureSize{u16(18), u16(20)};
  int64_t height = i32(22);
  return PictureSize{i32(18), height < 0 ? -height : height};
}

bool BmpSizeAllowed(std::span<const uint8_t> f) {
  std::optional<PictureSize> size = BmpSize(f);
  return size && SizeAllowed(size->width, size->height);
}

std::optional<Picture> DecodeBmpPicture(std::span<const uint8_t> bytes) {
  if (!BmpSizeAllowed(bytes)) return std::nullopt;
  BMPInfo info;
  std::optional<CBitmap32> image = DecodeBMP(bytes, &info);
  if (!image) return std::nullopt;
  Picture picture{std::move(*image), info.bitsPerPixel == 32};
  if (picture.hasAlpha) {
    // Many 32-bit files leave the fourth byte unused as 0; such a picture
    // means to be opaque, not invisible.
    uint32_t* p = picture.image.Pixels();
    const size_t n = static_cast<size_t>(picture.image.Width()) * static_cast<size_t>(picture.image.Height());
    if (std::all_of(p, p + n, [](uint32_t v) { return (v >> 24) == 0; })) {
      for (size_t i = 0; i < n; ++i) p[i] |= 0xFF000000u;
      picture.hasAlpha = false;
    }
  }
  return picture;
}

// ---------------------------------------------------------------------------
// PNG. libpng reports errors by longjmp, so the functions that call it with
// setjmp set hold no objects with destructors; the memory they fill belongs
// to their callers.

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void PngRead(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "unexpected end of the file");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Reads the header and asks for 8-bit R, G, B, A rows from any colour type
// and depth.
bool PngBegin(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height, bool& hasAlpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  if (!SizeAllowed(width, height)) return false;
  hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  png_set_scale_16(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == size_t{width} * 4;
}

bool PngRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

std::optional<Picture> DecodePng(std::span<const uint8_t> bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return std::nullopt;
  struct Guard {
    png_structp png;
    png_infop info;
    ~Guard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  } guard{png, png_create_info_struct(png)};
  png_infop info = guard.info;
  if (!info) return std::nullopt;

  PngSource src{bytes.data(), bytes.size(), 0};
  png_set_read_fn(png, &src, PngRead);
  png_uint_32 width = 0, height = 0;
  bool hasAlpha = false;
  if (!PngBegin(png, info, width, height, hasAlpha)) return std::nullopt;

  Picture picture{CBitmap32(static_cast<int32_t>(width), static_cast<int32_t>(height)), hasAlpha};
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(picture.image.Row(static_cast<int32_t>(y)));
  if (!PngRows(png, rows.data())) return std::nullopt;
  PackRGBA(picture.image);
  return picture;
}

// ---------------------------------------------------------------------------
// JPEG. libjpeg's default error handler ends the process; ours jumps back.
// The same care about destructors applies as for PNG.

struct JpegErrors {
  jpeg_error_mgr mgr;  // first, so that libjpeg's pointer to it is ours too
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void JpegErrorExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); }

// Warnings are silent, but a file that ends before its image does is
// damaged: libjpeg would fill the rest with grey.
void JpegMessage(j_common_ptr c, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(c->err);
  if (level >= 0) return;
  ++errors->mgr.num_warnings;
  if (errors->mgr.msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

void JpegOutput(j_common_ptr) {}

bool JpegBegin(jpeg_decompress_struct* cinfo, JpegErrors* errors, const uint8_t* data, size_t size) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!SizeAllowed(cinfo->image_width, cinfo->image_height)) return false;
  bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(cinfo);
  return cinfo->output_width == cinfo->image_width && cinfo->output_height == cinfo->image_height &&
         cinfo->output_components == (cmyk ? 4 : 3);
}

// Reads every row straight into the pixel memory (3 or 4 bytes a pixel).
bool JpegRows(jpeg_decompress_struct* cinfo, JpegErrors* errors, uint8_t* pixels, size_t stride) {
  if (setjmp(errors->jump)) return false;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = pixels + stride * cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
  }
  return !errors->truncated;
}

std::optional<Picture> DecodeJpeg(std::span<const uint8_t> bytes) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrors errors;
  std::memset(&errors, 0, sizeof errors);
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = JpegErrorExit;
  errors.mgr.emit_message = JpegMessage;
  errors.mgr.output_message = JpegOutput;
  struct Guard {
    jpeg_decompress_struct* c;
    ~Guard() { jpeg_destroy_decompress(c); }
  } guard{&cinfo};

  if (!JpegBegin(&cinfo, &errors, bytes.data(), bytes.size())) return std::nullopt;
  const int32_t width = static_cast<int32_t>(cinfo.output_width);
  const int32_t height = static_cast<int32_t>(cinfo.output_height);
  const bool cmyk = cinfo.out_color_space == JCS_CMYK;
  const bool adobe = cinfo.saw_Adobe_marker != 0;
  Picture picture{CBitmap32(width, height), false};
  auto* bytesOut = reinterpret_cast<uint8_t*>(picture.image.Pixels());
  const size_t stride = static_cast<size_t>(width) * 4;
  if (!JpegRows(&cinfo, &errors, bytesOut, stride)) return std::nullopt;

  for (int32_t y = 0; y < height; ++y) {
    uint8_t* src = bytesOut + stride * static_cast<size_t>(y);
    uint32_t* dst = picture.image.Row(y);
    if (cmyk) {
      // Adobe's files store the inks inverted.
      for (int32_t x = 0; x < width; ++x) {
        uint32_t c = src[4 * x], m = src[4 * x + 1], ye = src[4 * x + 2], k = src[4 * x + 3];
        if (!adobe) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
        dst[x] = MakePixel(255, c * k / 255, m * k / 255, ye * k / 255);
      }
    } else {
      // Three bytes a pixel become four, from the right end so that no
      // byte is overwritten before it is read.
      for (int32_t x = width - 1; x >= 0; --x) {
        const uint8_t* p = src + 3 * static_cast<size_t>(x);
        dst[x] = MakePixel(255, p[0], p[1], p[2]);
      }
    }
  }
  return picture;
}

// ---------------------------------------------------------------------------
// GIF

struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int GifRead(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  size_t k = std::min(static_cast<size_t>(std::max(n, 0)), src->size - src->pos);
  std::memcpy(out, src->data + src->pos, k);
  src->pos += k;
  return static_cast<int>(k);
}

// A colour table as pixel words; indices beyond the table are black.
std::array<uint32_t, 256> GifPalette(const ColorMapObject* map) {
  std::array<uint32_t, 256> palette;
  palette.fill(MakePixel(255, 0, 0, 0));
  if (!map || !map->Colors) return palette;
  for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
    const GifColorType& c = map->Colors[i];
    palette[static_cast<size_t>(i)] = MakePixel(255, c.Red, c.Green, c.Blue);
  }
  return palette;
}

// Plays a GIF's frames on one bitmap of the logical screen's size, filled
// with `fill` at the start: each frame is drawn (clipped to the screen,
// its transparent index left out), handed to `onFrame`, and the bitmap is
// filled again unless the frame's disposal leaves it in place. Stops after
// `maxFrames`. False for a damaged file, a file without frames, or one
// whose frames together would be too large.
bool PlayGif(std::span<const uint8_t> bytes, uint32_t fill, size_t maxFrames,
             const std::function<void(const CBitmap32&)>& onFrame) {
  GifSource src{bytes.data(), bytes.size(), 0};
  int error = 0;
  GifFileType* opened = DGifOpen(&src, GifRead, &error);
  if (!opened) return false;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(opened, [](GifFileType* g) {
    int e = 0;
    DGifCloseFile(g, &e);
  });

  CBitmap32 work;
  int64_t screenWidth = gif->SWidth, screenHeight = gif->SHeight;
  const std::array<uint32_t, 256> globalPalette = GifPalette(gif->SColorMap);
  std::vector<GifPixelType> indices;
  int transparentIndex = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
  size_t frames = 0;

  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // Many files end without their trailer: the frames so far stand.
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return frames > 0;
    if (type == TERMINATE_RECORD_TYPE) return frames > 0;

    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] == 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(4, ext + 1, &gcb) == GIF_OK) {
          transparentIndex = gcb.TransparentColor;
          disposal = gcb.DisposalMode;
        }
      }
      while (ext)
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return false;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return false;
    const GifImageDesc desc = gif->Image;
    if (!SizeAllowed(desc.Width, desc.Height)) return false;
    if (!work.Exists()) {
      // A screen of no size is taken from the first frame's extent.
      if (screenWidth <= 0) screenWidth = int64_t{desc.Left} + desc.Width;
      if (screenHeight <= 0) screenHeight = int64_t{desc.Top} + desc.Height;
      if (!SizeAllowed(screenWidth, screenHeight)) return false;
      work = CBitmap32(static_cast<int32_t>(screenWidth), static_cast<int32_t>(screenHeight));
      std::fill_n(work.Pixels(), static_cast<size_t>(screenWidth * screenHeight), fill);
    }
    if (static_cast<int64_t>(frames + 1) * screenWidth * screenHeight > kMaxPixels) return false;

    const std::array<uint32_t, 256> palette = desc.ColorMap ? GifPalette(desc.ColorMap) : globalPalette;
    indices.resize(static_cast<size_t>(desc.Width) * static_cast<size_t>(desc.Height));
    auto readRow = [&](int32_t row) {
      return DGifGetLine(gif.get(), indices.data() + static_cast<size_t>(row) * static_cast<size_t>(desc.Width),
                         desc.Width) != GIF_ERROR;
    };
    if (desc.Interlace) {
      static constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int32_t row = kStart[pass]; row < desc.Height; row += kStep[pass])
          if (!readRow(row)) return false;
    } else {
      for (int32_t row = 0; row < desc.Height; ++row)
        if (!readRow(row)) return false;
    }

    for (int32_t row = 0; row < desc.Height; ++row) {
      const int64_t y = int64_t{desc.Top} + row;
      if (y < 0 || y >= work.Height()) continue;
      const GifPixelType* line = indices.data() + static_cast<size_t>(row) * static_cast<size_t>(desc.Width);
      uint32_t* dst = work.Row(static_cast<int32_t>(y));
      const int32_t from = std::max(0, -desc.Left);
      const int32_t to = static_cast<int32_t>(std::min<int64_t>(desc.Width, work.Width() - int64_t{desc.Left}));
      for (int32_t x = from; x < to; ++x)
        if (line[x] != transparentIndex) dst[desc.Left + x] = palette[line[x]];
    }
    onFrame(work);
    ++frames;
    if (disposal != DISPOSE_DO_NOT)
      std::fill_n(work.Pixels(), static_cast<size_t>(work.Width()) * static_cast<size_t>(work.Height()), fill);
    transparentIndex = NO_TRANSPARENT_COLOR;
    disposal = DISPOSAL_UNSPECIFIED;
    if (frames >= maxFrames) return true;
  }
}

// A GIF's first picture, at the screen's size. Transparent pixels, and
// those the frame does not cover, get alpha 0; the picture still counts as
// one without alpha, so that loading it puts the transparent colour there
// and applies the colour key as for any other picture.
std::optional<Picture> DecodeGif(std::span<const uint8_t> bytes) {
  Picture picture;
  if (!PlayGif(bytes, 0, 1, [&](const CBitmap32& work) { picture.image = work; })) return std::nullopt;
  return picture;
}

bool StartsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> signature) {
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

uint32_t BigEndian16(std::span<const uint8_t> b, size_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }
uint32_t BigEndian32(std::span<const uint8_t> b, size_t at) {
  return (BigEndian16(b, at) << 16) | BigEndian16(b, at + 2);
}

// The width and height of the first IHDR chunk, right after the signature.
std::optional<PictureSize> PngSize(std::span<const uint8_t> b) {
  if (b.size() < 24 || !std::equal(b.begin() + 12, b.begin() + 16, "IHDR")) return std::nullopt;
  return PictureSize{BigEndian32(b, 16), BigEndian32(b, 20)};
}

// The frame header (a SOF marker) after the segments before it; markers
// without a length (restart markers, TEM) are stepped over.
std::optional<PictureSize> JpegSize(std::span<const uint8_t> b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The image itself or its end, before any frame header: no size.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (at + 9 > b.size()) return std::nullopt;
      return PictureSize{BigEndian16(b, at + 7), BigEndian16(b, at + 5)};
    }
    const uint32_t length = BigEndian16(b, at + 2);
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

// The logical screen of a GIF, 16-bit little-endian sizes.
std::optional<PictureSize> GifSize(std::span<const uint8_t> b) {
  if (b.size() < 10) return std::nullopt;
  return PictureSize{uint32_t{b[6]} | (uint32_t{b[7]} << 8), uint32_t{b[8]} | (uint32_t{b[9]} << 8)};
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, {'B', 'M'})) return DecodeBmpPicture(bytes);
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return DecodePng(bytes);
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(bytes);
  if (StartsWith(bytes, {'G', 'I', 'F', '8'})) return DecodeGif(bytes);
  return std::nullopt;
}

std::optional<PictureSize> ClaimedPictureSize(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, {'B', 'M'})) return BmpSize(bytes);
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PngSize(bytes);
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return JpegSize(bytes);
  if (StartsWith(bytes, {'G', 'I', 'F', '8'})) return GifSize(bytes);
  return std::nullopt;
}

std::optional<PictureSize> ClaimedPictureFileSize(const std::string& file) {
  std::shared_ptr<const platform::CFileContent> content = platform::LoadFile(file);
  if (!content) return std::nullopt;
  return ClaimedPictureSize(content->Bytes());
}

std::optional<Picture> LoadPicture(const std::string& file) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(file, bytes)) return std::nullopt;
  return DecodePicture(bytes);
}

std::optional<CBitmap32> LoadImageFile(const std::string& file, bool transparent, bool smooth) {
  std::optional<Picture> picture = LoadPicture(file);
  if (!picture) return std::nullopt;
  CBitmap32& image = picture->image;
  if (picture->hasAlpha) {
    // A picture that brings its own alpha (a PNG with an alpha channel or a
    // transparent colour, a 32-bit BMP) already says what is transparent.
    // A colour key on top would wrongly clear every pixel that happens to
    // share the bottom-left pixel's colour, such as the black outlines of a
    // sprite drawn on a transparent background, so only smoothing applies.
    if (transparent && smooth) SmoothEdges(image);
    return std::move(image);
  }
  // Otherwise the picture is drawn onto a work bitmap, which shows through
  // where the picture is transparent (the transparent colour of a GIF): the
  // colour the key will take from the bottom-left pixel when transparent,
  // black otherwise.
  const uint32_t background = transparent ? kTransparentFill : MakePixel(255, 0, 0, 0);
  uint32_t* p = image.Pixels();
  const size_t n = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  for (size_t i = 0; i < n; ++i)
    if ((p[i] >> 24) == 0) p[i] = background;
  return ImageFrom24(image, transparent, smooth);
}

std::optional<std::vector<CBitmap32>> LoadGifFrames(const std::string& file, bool transparent, bool smooth) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(file, bytes)) return std::nullopt;
  std::vector<CBitmap32> frames;
  bool ok = PlayGif(bytes, kTransparentFill, SIZE_MAX,
                    [&](const CBitmap32& work) { frames.push_back(ImageFrom24(work, transparent, smooth)); });
  if (!ok) return std::nullopt;
  return frames;
}

std::vector<uint8_t> EncodePNG(const CBitmap32& image) {
  if (!image.Exists()) return {};
  const size_t n = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  std::vector<uint8_t> rgba(n * 4);
  const uint32_t* p = image.Pixels();
  for (size_t i = 0; i < n; ++i) {
    rgba[4 * i] = static_cast<uint8_t>(p[i] >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p[i] >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p[i]);
    rgba[4 * i + 3] = static_cast<uint8_t>(p[i] >> 24);
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width());
  png.height = static_cast<png_uint_32>(image.Height());
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> EncodeGreyPNG(int32_t width, int32_t height, std::span<const uint8_t> grey) {
  if (width <= 0 || height <= 0) return {};
  if (grey.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, grey.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, grey.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::optional<std::vector<uint8_t>> DecodeGreyPNG(std::span<const uint8_t> bytes, int32_t& width, int32_t& height) {
  std::optional<Picture> picture = DecodePng(bytes);
  if (!picture) return std::nullopt;
  const CBitmap32& image = picture->image;
  const size_t n = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  std::vector<uint8_t> grey(n);
  const uint32_t* p = image.Pixels();
  // The brightness, scaled by the alpha where there is one: a grey picture
  // gives its values unchanged.
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = p[i];
    uint32_t brightness = (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) + 1) / 3;
    grey[i] = static_cast<uint8_t>((brightness * (v >> 24) + 127) / 255);
  }
  width = image.Width();
  height = image.Height();
  return grey;
}
