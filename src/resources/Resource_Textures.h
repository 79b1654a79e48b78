// Textures of images, made by the graphics device. Resources call these
// whenever their images change; without a device every creation gives -1.
#pragma once

#include <cstdint>

class CBitmap32;

// A texture of the image's pixels; -1 when none can be made.
int32_t CreateImageTexture(const CBitmap32& image);
// An alpha-only texture from a coverage map (fonts' atlases).
int32_t CreateAlphaTexture(int32_t width, int32_t height, const uint8_t* coverage);
// Loads the texture into video memory now rather than at its first use.
void PreloadTexture(int32_t texture);
// Frees a texture; -1 is ignored.
void FreeTexture(int32_t texture);
