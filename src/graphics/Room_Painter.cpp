#include "graphics/Room_Painter.h"

#include <cmath>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "resources/Background_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Input_State.h"
#include "run/Run_Global.h"

namespace {

constexpr double kRadian = std::numbers::pi / 180.0;

class CDevicePainter : public IRoomPainter {
public:
  void ClearViewport(int32_t color) override {
    if (Device()) Device()->Clear(VertexColor(color, 1.0));
  }
  void ClearDepth() override {
    if (Device()) Device()->ClearDepth();
  }
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override {
    ::SetViewport(x, y, width, height);
  }
  void SetViewTransform(double x, double y, double width, double height, double angle) override {
    ::SetViewTransform(x, y, width, height, angle);
  }
  // In 2D everything lies at depth 0; the depth only counts in 3D mode.
  void SetDrawingDepth(double depth) override { g_DrawDepth = g_Mode3D ? depth : 0; }
  void DrawBackgroundTiled(int32_t background, double x, double y, double xscale, double yscale,
                           bool tileHorizontally, bool tileVertically, double left, double top, double width,
                           double height, int32_t blend, double alpha) override {
    if (const CBackground* b = g_Backgrounds.Get(background))
      DrawTextureTiled(b->texture, tileHorizontally, tileVertically, blend, alpha, xscale, yscale, x, y, 0, 0, left,
                       top, width, height);
  }
  void DrawBackgroundPart(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, double x,
                          double y, double xscale, double yscale, int32_t blend, double alpha) override {
    if (const CBackground* b = g_Backgrounds.Get(background))
      DrawTexturePart(b->texture, blend, alpha, 0, xscale, yscale, x, y, left, top, width, height);
  }
  void DrawSprite(int32_t sprite, int32_t frame, double x, double y) override {
    if (CSprite* s = g_Sprites.Get(sprite)) DrawTexture(s->Texture(frame), x - s->xOrigin, y - s->yOrigin);
  }
  void DrawSpriteTransformed(int32_t sprite, int32_t frame, double x, double y, double xscale, double yscale,
                             double angle, int32_t blend, double alpha) override {
    if (CSprite* s = g_Sprites.Get(sprite))
      DrawTextureTransformed(s->Texture(frame), blend, alpha, angle * kRadian, xscale, yscale, x, y, s->xOrigin,
                             s->yOrigin);
  }
  void SetPortMapping(int32_t index, const CView* v) override {
    if (v)
      ::SetPortMapping(index, v->viewX, v->viewY, v->viewWidth, v->viewHeight, v->portX, v->portY, v->portWidth,
                       v->portHeight, v->angle);
    else
      RemovePortMapping(index);
  }
  bool MouseInRoom(double& x, double& y) override {
    MouseRoomPosition(x, y);
    return true;
  }
  void SetWindowCaption(const std::string& caption) override { WindowSetCaption(caption); }
  void ScreenSize(int32_t& width, int32_t& height) override { ::ScreenSize(width, height); }
};

CDevicePainter g_DevicePainter;

}  // namespace

void InstallDevicePainter() { SetRoomPainter(&g_DevicePainter); }

void AdaptRegionToRoom() {
  const CRoom* room = g_CurrentRoom;
  if (!room || !Device()) return;
  int32_t screenWidth = 0, screenHeight = 0, width = 0, height = 0;
  ::ScreenSize(screenWidth, screenHeight);
  RegionForRoom(*room, screenWidth, screenHeight, width, height);
  if (width == g_Window.regionWidth && height == g_Window.regionHeight) return;
  // One change of the window, painted once the drawing has its new size.
  BeginWindowSetup();
  SetRegionSize(width, height, true);
  WindowDefault();
  SetDrawingSize(width, height);
  EndWindowSetup(true);
}
