// Drawing the current room: views that follow instances, the order of
// backgrounds, tiles, instances and foregrounds by depth, the cursor
// sprite and the window caption with score, lives and health. The
// drawing itself goes to a painter, which the graphics device provides;
// the order and the choices made here are the same with any painter.
#pragma once

#include <cstdint>
#include <string>

class CRoom;
struct CView;

// What the room drawing asks of the device.
class IRoomPainter {
public:
  virtual ~IRoomPainter() = default;
  // Fills the current viewport with an opaque colour (0xBBGGRR).
  virtual void ClearViewport(int32_t color) = 0;
  // In 3D mode sets the depth of the current viewport to the farthest.
  virtual void ClearDepth() {}
  virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void SetViewTransform(double x, double y, double width, double height, double angle) = 0;
  // The z of everything drawn next.
  virtual void SetDrawingDepth(double depth) = 0;
  // A background tiled over the rectangle (left, top, width, height) of
  // the room, its origin at (x, y).
  virtual void DrawBackgroundTiled(int32_t background, double x, double y, double xscale, double yscale,
                                   bool tileHorizontally, bool tileVertically, double left, double top, double width,
                                   double height, int32_t blend, double alpha) = 0;
  // The part (left, top, width, height) of a background at (x, y).
  virtual void DrawBackgroundPart(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                                  double x, double y, double xscale, double yscale, int32_t blend, double alpha) = 0;
  // Whether the viewport and view transform set last are the ones in
  // force, no game code having run since. While they are, a painter may
  // leave out the sprites that lie wholly outside the part of the room its
  // target shows: that changes no pixel, and a big room mostly lies
  // outside the screen.
  virtual void SetViewInForce(bool) {}
  virtual void DrawSprite(int32_t sprite, int32_t frame, double x, double y) = 0;
  virtual void DrawSpriteTransformed(int32_t sprite, int32_t frame, double x, double y, double xscale,
                                     double yscale, double angle, int32_t blend, double alpha) = 0;
  // Entry `index` of the port mapping: a visible view's rectangle, port
  // and angle, or none.
  virtual void SetPortMapping(int32_t index, const CView* view) = 0;
  // The room position of the mouse; false when it is outside every port.
  virtual bool MouseInRoom(double& x, double& y) = 0;
  virtual void SetWindowCaption(const std::string& caption) = 0;
  // The size of the screen, which the region never exceeds.
  virtual void ScreenSize(int32_t& width, int32_t& height) = 0;
};

// The painter the room drawing uses; none draws nothing (the views still
// follow, the lists are still sorted and the caption is still built).
void SetRoomPainter(IRoomPainter* painter);

// The score, lives and health display of the caption.
struct CCaptionDisplay {
  bool showScore = true;
  bool scoreDisplaySet = false;  // set once the game assigns show_score
  std::string captionScore = "Score: ";
  bool showLives = false;
  std::string captionLives = "Lives: ";
  bool showHealth = false;
  std::string captionHealth = "Health: ";
};
extern CCaptionDisplay g_CaptionDisplay;

// Moves the views of the room that follow an instance and refreshes the
// port mapping.
void FollowViews(CRoom& room);
// Sorts the instances and the tiles of the room by decreasing depth,
// keeping the order of equal depths.
void SortByDepth(CRoom& room);
// The window caption: the room caption with the score, lives and health
// display.
std::string RoomCaption(const CRoom& room);
// The region size for the room: the ports of the visible views (at least
// 8 x 8) or the room, within the screen.
void RegionForRoom(const CRoom& room, int32_t screenWidth, int32_t screenHeight, int32_t& width, int32_t& height);
// Draws the current room into the back buffer.
void DrawRoom();
// Draws the room, presents it with the current transition kind (which
// stays) and begins the next frame.
void ScreenRedraw();

// Registers the tile functions.
void RegisterRoomDrawFunctions();
