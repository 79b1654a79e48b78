// Picture files: BMP, PNG, JPEG and GIF, decoded into images, and PNG
// written from them. Nothing here ever reads outside the file's bytes; a
// file that cannot be decoded gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/Graphics_Bitmap32.h"

// A decoded picture and whether it carries its own alpha (a PNG with an
// alpha channel or transparency, a 32-bit BMP).
struct Picture {
  CBitmap32 image;
  bool hasAlpha = false;
};

// Decodes the file's bytes, recognised by their signature (BMP, PNG,
// JPEG, GIF: its first picture at the size of its screen, with alpha 0
// where it is transparent or not drawn, yet counted as a picture without
// alpha). Pictures larger than 16384 pixels on a side or 2^26 pixels in
// all are refused before any pixel memory is taken.
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes);
std::optional<Picture> LoadPicture(const std::string& file);

// The size that a picture's header claims (a GIF: its screen), read without
// decoding anything; nothing when the bytes are no picture or end before
// the size. It may lie: only decoding tells whether the picture is whole.
struct PictureSize {
  int64_t width = 0;
  int64_t height = 0;
};
std::optional<PictureSize> ClaimedPictureSize(std::span<const uint8_t> bytes);
std::optional<PictureSize> ClaimedPictureFileSize(const std::string& file);

// A picture file made into an image with its transparency, as sprites and
// backgrounds load them. A picture without alpha of its own shows red 64,
// green 128, blue 0 where it is transparent (black when `transparent` is
// off), then goes through the colour key (when `transparent`) and
// smoothing (when both flags are set). A picture with its own alpha keeps
// it and gets no colour key, only the smoothing.
std::optional<CBitmap32> LoadImageFile(const std::string& file, bool transparent, bool smooth);

// Every frame of a GIF file, each the size of the GIF's screen: the frames
// are drawn in turn onto one bitmap filled with red 64, green 128, blue 0,
// which is filled again after every frame whose disposal does not leave it
// in place, and each is made into an image with the colour key (when
// `transparent`) and smoothing (when both flags are set). All frames
// together may hold at most 2^26 pixels.
std::optional<std::vector<CBitmap32>> LoadGifFrames(const std::string& file, bool transparent, bool smooth);

// An 8-bit RGBA PNG of the image, alpha included.
std::vector<uint8_t> EncodePNG(const CBitmap32& image);
// An 8-bit grey PNG of a coverage map (fonts' atlases).
std::vector<uint8_t> EncodeGreyPNG(int32_t width, int32_t height, std::span<const uint8_t> grey);
// The grey values of a PNG (any format, reduced to one grey channel).
std::optional<std::vector<uint8_t>> DecodeGreyPNG(std::span<const uint8_t> bytes, int32_t& width, int32_t& height);
