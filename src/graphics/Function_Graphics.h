// The image-drawing, texture, surface and screen functions of the language.
#pragma once

void RegisterGraphicsFunctions();
