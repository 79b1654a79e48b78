#include "graphics/Room_Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "graphics3d/Graphics_3D.h"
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
  void SetViewInForce(bool inForce) override {
    shown_ = inForce && ShownRoomRectangle();
    stateSent_ = false;
  }
  void DrawSprite(int32_t sprite, int32_t frame, double x, double y) override {
    CSprite* s = g_Sprites.Get(sprite);
    if (!s) return;
    const int32_t texture = s->Texture(frame);
    if (shown_)
      if (const RTexture* t = GetTexture(texture)) {
        // The quad's corners, as the texture drawing places them.
        const double left = x - s->xOrigin - 0.5, top = y - s->yOrigin - 0.5;
        if (Unseen(left, top, left + t->width, top + t->height)) return;
      }
    DrawTexture(texture, x - s->xOrigin, y - s->yOrigin);
  }
  void DrawSpriteTransformed(int32_t sprite, int32_t frame, double x, double y, double xscale, double yscale,
                             double angle, int32_t blend, double alpha) override {
    CSprite* s = g_Sprites.Get(sprite);
    if (!s) return;
    const int32_t texture = s->Texture(frame);
    if (shown_)
      if (const RTexture* t = GetTexture(texture)) {
        // The corners turn about (x, y): they lie within the circle through
        // the farthest corner of the unturned quad.
        const double left = -xscale * s->xOrigin - 0.5, right = t->width * xscale + left;
        const double top = -yscale * s->yOrigin - 0.5, bottom = t->height * yscale + top;
        const double r = std::hypot(std::max(std::fabs(left), std::fabs(right)),
                                    std::max(std::fabs(top), std::fabs(bottom)));
        if (Unseen(x - r, y - r, x + r, y + r)) return;
      }
    DrawTextureTransformed(texture, blend, alpha, angle * kRadian, xscale, yscale, x, y, s->xOrigin, s->yOrigin);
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

private:
  // The part of the room the back buffer shows through the viewport and
  // the view transform in force, with two pixels to spare on every side,
  // into shownLeft_ ... shownBottom_; false when that cannot be told
  // simply: a surface is the target, the view is turned, the 3D mode's
  // projection or a world transform is in force.
  bool ShownRoomRectangle() {
    platform::IGraphicsDevice* d = Device();
    if (!d || g_Mode3D || CurrentSurfaceTarget() >= 0 || !(WorldMatrix() == MatrixIdentity())) return false;
    const RViewState view = CurrentViewState();
    const double vx = view.viewport[0], vy = view.viewport[1], vw = view.viewport[2], vh = view.viewport[3];
    const double x = view.view[0], y = view.view[1], w = view.view[2], h = view.view[3];
    if (view.view[4] != 0 || vw <= 0 || vh <= 0 || !(w > 0) || !(h > 0)) return false;
    // Room units a pixel.
    const double sx = w / vw, sy = h / vh;
    shownLeft_ = x + (std::max(0.0, vx) - vx - 2) * sx;
    shownRight_ = x + (std::min<double>(d->BackBufferWidth(), vx + vw) - vx + 2) * sx;
    shownTop_ = y + (std::max(0.0, vy) - vy - 2) * sy;
    shownBottom_ = y + (std::min<double>(d->BackBufferHeight(), vy + vh) - vy + 2) * sy;
    return std::isfinite(shownLeft_) && std::isfinite(shownRight_) && std::isfinite(shownTop_) &&
           std::isfinite(shownBottom_);
  }

  // Whether a quad within (left, top, right, bottom) lies wholly outside
  // the shown rectangle; never for coordinates that are not finite, which
  // go to the device as they are. A quad left out still leaves the device
  // in the state that drawing it would have: drawing that takes the state
  // in force (user primitives) sees the same.
  bool Unseen(double left, double top, double right, double bottom) {
    if (!(right < shownLeft_ || left > shownRight_ || bottom < shownTop_ || top > shownBottom_)) return false;
    if (!std::isfinite(left + top + right + bottom)) return false;
    if (!stateSent_) {
      if (platform::IGraphicsDevice* d = Device()) d->SetState(QuadRenderState());
      stateSent_ = true;
    }
    return true;
  }

  bool shown_ = false;
  double shownLeft_ = 0, shownTop_ = 0, shownRight_ = 0, shownBottom_ = 0;
  // The image-drawing state went to the device since the view came in force.
  bool stateSent_ = false;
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
