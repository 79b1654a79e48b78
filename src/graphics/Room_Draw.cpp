/*
 * Draws the current room each frame through the painter held in g_Painter. DrawRoom moves the
 * views that follow instances and refreshes the port mapping, then sorts instances and tiles by
 * depth. For each visible view, or for the whole room when views are off, it sets the viewport and
 * view transform and calls DrawView. DrawView draws the background layers, then particle systems,
 * tiles and instances merged by decreasing depth, then the foregrounds and the cursor sprite.
 * g_ViewCurrent holds the view being drawn and returns to 0 afterwards.
 */
#include "graphics/Room_Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "particles/Particle_Main.h"
#include "resources/Background_Main.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "run/Run_Main.h"
#include "runner/Runner_Global.h"
#include "runner/Support_Number.h"

CCaptionDisplay g_CaptionDisplay;

namespace {

// Null until SetRoomPainter is called; FollowViews and DrawRoom check it, and DrawView and the
// drawing helpers are reached only from inside DrawRoom's check.
IRoomPainter* g_Painter = nullptr;

// Background layers are drawn at depth 12000, foreground layers at -12000, and the cursor sprite
// beyond them at -13000.
constexpr double kBackgroundDepth = 12000;
constexpr double kForegroundDepth = -12000;
constexpr double kCursorDepth = -13000;
// Tiles, instances and particle systems deeper than this are drawn at 11000, so they stay in front
// of the backgrounds' 12000: an instance at 50000 gets 11000, while one at -20000 keeps its depth.
constexpr double kMaxDrawingDepth = 11000;
// Particle systems at this depth or lower are never drawn with the room.
constexpr double kLowestSystemDepth = -100000000;

// The first instance the view follows: an id, or the first of an object
// and its descendants, never one marked deleted.
const CInstance* Followed(const CView& view) {
  // Values above 99999 are instance ids, searched in the active list; smaller values are object
  // indexes, and an object that does not exist makes the view follow nothing.
  if (view.follow > 99999) {
    for (const CInstance* i : g_Room->active)
      if (i->id == view.follow && !i->marked_deleted) return i;
    return nullptr;
  }
  if (!g_Objects.Exists(view.follow)) return nullptr;
  for (const CInstance* i : g_Room->OfObject(view.follow))
    if (!i->marked_deleted) return i;
  return nullptr;
}

// One axis of following: the new view position for an instance at
// `at`, with the border, the view size, the room size and the speed.
int32_t FollowAxis(int32_t position, int32_t at, int32_t border, int32_t size, int32_t roomSize, int32_t speed) {
  // Example: position 0, size 640, border 32, instance at 700, room 2000. Since 700 + 32 = 732
  // passes 0 + 640, next becomes 732 - 640 = 92. With speed 4 the view moves only to 4; with a
  // negative speed it goes straight to 92. The sums run in 64 bits and are clamped into 32 bits at
  // the end.
  int64_t next = position;
  if (2 * static_cast<int64_t>(border) < size) {
    if (at - border < position)
      next = static_cast<int64_t>(at) - border;
    else if (static_cast<int64_t>(position) + size < static_cast<int64_t>(at) + border)
      next = static_cast<int64_t>(at) + border - size;
  } else {
    // When the two borders meet or overlap, the view centres on the instance instead.
    next = static_cast<int64_t>(at) - size / 2;
  }
  // The near edge is applied first and the far edge last, so the far edge wins: a room 300 wide
  // with a view 640 wide gives -340.
  next = std::max<int64_t>(next, 0);
  if (roomSize < size + next) next = static_cast<int64_t>(roomSize) - size;
  if (speed >= 0 && std::llabs(next - position) > speed) next = position + (next > position ? speed : -speed);
  return static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
}

// Draws the visible background layers of one kind over the rectangle.
void DrawLayers(const CRoom& room, bool foreground, double l, double t, double r, double b) {
  for (const CBack& layer : room.layers) {
    // Layers are drawn in list order, and a layer whose background does not exist is skipped.
    if (!layer.visible || layer.foreground != foreground || !g_Backgrounds.Exists(layer.background)) continue;
    g_Painter->DrawBackgroundTiled(layer.background, layer.x, layer.y, layer.xscale, layer.yscale,
                                   layer.tileHorizontally, layer.tileVertically, l, t, r - l, b - t, layer.blendColor,
                                   layer.alpha);
  }
}

void DrawTile(const CTile& tile, double l, double t, double r, double b) {
  if (r < tile.x || b < tile.y || tile.x + tile.width * tile.xscale < l || tile.y + tile.height * tile.yscale < t)
    return;
  if (!g_Backgrounds.Exists(tile.background)) return;
  g_Painter->DrawBackgroundPart(tile.background, tile.left, tile.top, tile.width, tile.height, tile.x, tile.y,
                                tile.xscale, tile.yscale, tile.blendColor, tile.alpha);
}

void DrawInstance(CInstance& instance) {
  // An object with a draw event draws itself, and its sprite is not drawn for it. After such an
  // event the view stays not in force until the next DrawView, so the painter culls nothing more
  // in this view.
  if (AnswersEvent(instance.object_index, EV_DRAW, 0)) {
    // The draw event may change the viewport, the projection or the target.
    g_Painter->SetViewInForce(false);
    PerformEvent(&instance, &instance, instance.object_index, EV_DRAW, 0);
    return;
  }
  const CSprite* sprite = g_Sprites.Get(instance.sprite_index);
  if (!sprite) return;
  const int32_t frame = static_cast<int32_t>(std::floor(instance.image_index));
  // The plain call is used only with unit scales, no angle, a white blend (the high byte is
  // ignored) and full alpha.
  if (instance.image_xscale == 1 && instance.image_yscale == 1 && instance.image_angle == 0 &&
      (instance.image_blend & 0xFFFFFF) == 0xFFFFFF && instance.image_alpha == 1)
    g_Painter->DrawSprite(instance.sprite_index, frame, instance.x, instance.y);
  else
    g_Painter->DrawSpriteTransformed(instance.sprite_index, frame, instance.x, instance.y, instance.image_xscale,
                                     instance.image_yscale, instance.image_angle, instance.image_blend,
                                     instance.image_alpha);
}

// Draws one view: the rectangle (l, t, r, b) of the room.
void DrawView(CRoom& room, double l, double t, double r, double b) {
  g_Painter->ClearDepth();
  if (room.drawBackgroundColor) g_Painter->ClearViewport(room.backgroundColor);
  g_Painter->SetDrawingDepth(kBackgroundDepth);
  g_Painter->SetViewInForce(true);
  DrawLayers(room, false, l, t, r, b);
  // Particle systems, tiles and instances merged by decreasing depth; at
  // equal depth the particle systems go first, then the instance, then the
  // tile over it. Instances (and systems) may come and go while draw events
  // run: indexes, not iterators, and the next system depth asked anew.
  const std::vector<CInstance*>& instances = room.instances.active;
  size_t ti = 0, ni = 0;
  double systems = particles::GreatestDrawDepth();
  while (ti < room.tiles.size() || ni < instances.size() || systems > kLowestSystemDepth) {
    // Deleted or hidden instances and hidden tiles are passed over without being drawn.
    if (ni < instances.size() && (instances[ni]->marked_deleted || !instances[ni]->visible)) {
      ++ni;
      continue;
    }
    if (ti < room.tiles.size() && !room.tiles[ti].visible) {
      ++ti;
      continue;
    }
    if (systems > kLowestSystemDepth && (ni >= instances.size() || systems >= instances[ni]->depth) &&
        (ti >= room.tiles.size() || systems >= room.tiles[ti].depth)) {
      g_Painter->SetDrawingDepth(std::min(systems, kMaxDrawingDepth));
      particles::DrawAtDepth(systems);
      systems = particles::NextDrawDepthBelow(systems);
      continue;
    }
    // A tile is taken only when it is strictly deeper than the next instance: with a tile and an
    // instance both at depth 5, the instance is drawn first.
    if (ti < room.tiles.size() && (ni >= instances.size() || room.tiles[ti].depth > instances[ni]->depth)) {
      const CTile tile = room.tiles[ti++];
      g_Painter->SetDrawingDepth(std::min(tile.depth, kMaxDrawingDepth));
      DrawTile(tile, l, t, r, b);
    } else {
      CInstance& instance = *instances[ni++];
      g_Painter->SetDrawingDepth(std::min(instance.depth, kMaxDrawingDepth));
      DrawInstance(instance);
    }
  }
  g_Painter->SetViewInForce(false);
  g_Painter->SetDrawingDepth(kForegroundDepth);
  DrawLayers(room, true, l, t, r, b);
  g_Painter->SetDrawingDepth(kCursorDepth);
  // The frame is the cursor counter modulo the frame count, so a counter of 7 with 3 frames shows
  // frame 1; the frame check keeps that modulo from dividing by zero.
  const CSprite* cursor = g_Sprites.Get(g_CursorSprite);
  double mx = 0, my = 0;
  if (cursor && cursor->FrameCount() > 0 && g_Painter->MouseInRoom(mx, my))
    g_Painter->DrawSpriteTransformed(g_CursorSprite, g_CursorCounter % cursor->FrameCount(), mx, my, 1, 1, 0,
                                     0xFFFFFF, 1);
}

}  // namespace

void SetRoomPainter(IRoomPainter* painter) { g_Painter = painter; }

void FollowViews(CRoom& room) {
  // With views off, every one of the kViewCount mapping entries is removed.
  if (!room.viewsEnabled) {
    if (g_Painter)
      for (int32_t i = 0; i < kViewCount; ++i) g_Painter->SetPortMapping(i, nullptr);
    return;
  }
  for (CView& view : room.views) {
    if (!view.visible) continue;
    const CInstance* instance = Followed(view);
    if (!instance) continue;
    view.viewX = FollowAxis(view.viewX, RoundToInt32(instance->x), view.hborder, view.viewWidth, room.width,
                            view.hspeed);
    view.viewY = FollowAxis(view.viewY, RoundToInt32(instance->y), view.vborder, view.viewHeight, room.height,
                            view.vspeed);
  }
  // The mapping is refreshed after the views have moved, so it holds this frame's positions;
  // hidden views get no entry.
  if (g_Painter)
    for (int32_t i = 0; i < kViewCount; ++i) {
      const CView& view = room.views[static_cast<size_t>(i)];
      g_Painter->SetPortMapping(i, view.visible ? &view : nullptr);
    }
}

void SortByDepth(CRoom& room) {
  room.instances.SortByDepth();
  std::vector<CTile>& tiles = room.tiles;
  // An insertion sort toward decreasing depth that shifts an element only past strictly smaller
  // depths, so equal depths keep their order: 5, 10, 10' becomes 10, 10', 5.
  for (size_t i = 1; i < tiles.size(); ++i) {
    if (tiles[i - 1].depth >= tiles[i].depth) continue;
    CTile moving = tiles[i];
    size_t j = i;
    while (j > 0 && tiles[j - 1].depth < moving.depth) {
      tiles[j] = tiles[j - 1];
      --j;
    }
    tiles[j] = moving;
  }
}

std::string RoomCaption(const CRoom& room) {
  std::string caption = room.caption;
  const CCaptionDisplay& d = g_CaptionDisplay;
  // A score of 0 stays out of the caption until the game sets the score display. Each shown part
  // adds a space, its label and the rounded value: caption Level, score 120.4 and 3 lives give
  // Level Score: 120 Lives: 3.
  if (d.showScore && (d.scoreDisplaySet || g_Score > 0))
    caption += " " + d.captionScore + std::to_string(RoundToInt(g_Score));
  if (d.showLives) caption += " " + d.captionLives + std::to_string(RoundToInt(g_Lives));
  if (d.showHealth) caption += " " + d.captionHealth + std::to_string(RoundToInt(g_Health));
  return caption;
}

void RegionForRoom(const CRoom& room, int32_t screenWidth, int32_t screenHeight, int32_t& width, int32_t& height) {
  if (room.viewsEnabled) {
    // Starting at 8 gives the least size of 8 x 8, and the 64-bit sums avoid overflow. Ports 320
    // wide at x 0 and x 320, both 240 high, give 640 x 240.
    int64_t w = 8, h = 8;
    for (const CView& view : room.views) {
      if (!view.visible) continue;
      w = std::max<int64_t>(w, static_cast<int64_t>(view.portX) + view.portWidth);
      h = std::max<int64_t>(h, static_cast<int64_t>(view.portY) + view.portHeight);
    }
    width = static_cast<int32_t>(std::min<int64_t>(w, screenWidth));
    height = static_cast<int32_t>(std::min<int64_t>(h, screenHeight));
  } else {
    // Without views there is no least size; the room's own size is used, capped by the screen.
    width = std::min(room.width, screenWidth);
    height = std::min(room.height, screenHeight);
  }
}

void DrawRoom() {
  CRoom* room = g_CurrentRoom;
  if (!room) return;
  FollowViews(*room);
  SortByDepth(*room);
  if (g_Painter) {
    if (room->viewsEnabled) {
      // The window colour fills the viewport in force before any view is drawn, so the area that
      // no port covers shows that colour.
      g_Painter->ClearViewport(g_Window.color);
      int32_t regionWidth = 0, regionHeight = 0, screenWidth = 0, screenHeight = 0;
      g_Painter->ScreenSize(screenWidth, screenHeight);
      RegionForRoom(*room, screenWidth, screenHeight, regionWidth, regionHeight);
      for (int32_t i = 0; i < kViewCount; ++i) {
        const CView& view = room->views[static_cast<size_t>(i)];
        if (!view.visible) continue;
        g_ViewCurrent = i;
        g_Painter->SetViewport(view.portX, view.portY, view.portWidth, view.portHeight);
        g_Painter->SetViewTransform(view.viewX, view.viewY, view.viewWidth, view.viewHeight, view.angle);
        double l = view.viewX, t = view.viewY, r = l + view.viewWidth, b = t + view.viewHeight;
        // An angle below 0.01 in size counts as unturned. A turned view widens by half its height
        // on the left and right and by half its width above and below: a 640 x 480 view at 0, 0
        // covers -240 to 880 and -320 to 800.
        if (std::fabs(view.angle) >= 0.01) {
          // A rotated view shows more than its rectangle.
          l -= view.viewHeight / 2;
          r += view.viewHeight / 2;
          t -= view.viewWidth / 2;
          b += view.viewWidth / 2;
        }
        DrawView(*room, l, t, r, b);
      }
      // Once the views are drawn, the viewport and transform cover the whole region, unturned.
      g_Painter->SetViewport(0, 0, regionWidth, regionHeight);
      g_Painter->SetViewTransform(0, 0, regionWidth, regionHeight, 0);
    } else {
      g_ViewCurrent = 0;
      g_Painter->SetViewport(0, 0, room->width, room->height);
      g_Painter->SetViewTransform(0, 0, room->width, room->height, 0);
      DrawView(*room, 0, 0, room->width, room->height);
    }
    g_Painter->SetWindowCaption(RoomCaption(*room));
  }
  g_ViewCurrent = 0;
}

void ScreenRedraw() {
  DrawRoom();
  // The transition is not reset here: each redraw plays it again.
  PresentFrame(g_TransitionKind);
  BeginFrame();
}
