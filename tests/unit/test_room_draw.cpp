// The room drawing through a painter that records what it is asked to do:
// the order of layers, tiles, instances and the cursor, views that follow
// instances, the region and the caption, and the tile functions; and a room
// larger than the screen drawn on the device.
#include <gtest/gtest.h>

#include <numbers>

#include "gfx_util.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Room_Draw.h"
#include "graphics/Room_Painter.h"
#include "particles/Particle_Main.h"
#include "lang_util.h"
#include "resources/Background_Main.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Main.h"

namespace {

using namespace lang_test;

class CRecordingPainter : public IRoomPainter {
public:
  std::vector<std::string> calls;
  double mouseX = 0, mouseY = 0;
  bool mouseInside = false;
  std::string caption;

  void ClearViewport(int32_t color) override { calls.push_back("clear " + std::to_string(color)); }
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
    calls.push_back("viewport " + Numbers({double(x), double(y), double(w), double(h)}));
  }
  void SetViewTransform(double x, double y, double w, double h, double angle) override {
    calls.push_back("view " + Numbers({x, y, w, h, angle}));
  }
  void SetDrawingDepth(double) override {}
  void DrawBackgroundTiled(int32_t background, double, double, double, double, bool, bool, double l, double t,
                           double w, double h, int32_t, double) override {
    calls.push_back("layer " + std::to_string(background) + " over " + Numbers({l, t, w, h}));
  }
  void DrawBackgroundPart(int32_t background, int32_t, int32_t, int32_t, int32_t, double x, double y, double, double,
                          int32_t, double) override {
    calls.push_back("tile " + std::to_string(background) + " at " + Numbers({x, y}));
  }
  void DrawSprite(int32_t sprite, int32_t frame, double x, double y) override {
    calls.push_back("sprite " + std::to_string(sprite) + "/" + std::to_string(frame) + " at " + Numbers({x, y}));
  }
  void DrawSpriteTransformed(int32_t sprite, int32_t frame, double x, double y, double xscale, double, double angle,
                             int32_t, double) override {
    calls.push_back("sprite " + std::to_string(sprite) + "/" + std::to_string(frame) + " at " + Numbers({x, y}) +
                    " scaled " + Numbers({xscale, angle}));
  }
  void SetPortMapping(int32_t, const CView*) override {}
  bool MouseInRoom(double& x, double& y) override {
    x = mouseX;
    y = mouseY;
    return mouseInside;
  }
  void SetWindowCaption(const std::string& text) override { caption = text; }
  void ScreenSize(int32_t& w, int32_t& h) override {
    w = 1024;
    h = 768;
  }

private:
  static std::string Numbers(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) {
      if (!out.empty()) out += ",";
      std::string text = std::to_string(v);
      text.erase(text.find_last_not_of('0') + 1);
      if (text.back() == '.') text.pop_back();
      out += text;
    }
    return out;
  }
};

class RoomDrawTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    g_Sprites.Clear();
    g_Backgrounds.Clear();
    g_Objects.Clear();
    room_ = std::make_unique<CRoom>();
    room_->width = 400;
    room_->height = 300;
    SetCurrentRoom(0, room_.get());
    SetRoomPainter(&painter_);
    g_CursorSprite = -1;
    g_CaptionDisplay = CCaptionDisplay{};
  }
  void TearDown() override {
    SetRoomPainter(nullptr);
    SetCurrentRoom(-1, nullptr);
    room_.reset();
    g_Sprites.Clear();
    g_Backgrounds.Clear();
    g_Objects.Clear();
    BuildEventLists();
    LanguageTest::TearDown();
  }
  static int32_t AddSprite(int32_t frames = 1) {
    auto s = std::make_unique<CSprite>();
    s->width = s->height = 8;
    s->bboxRight = s->bboxBottom = 7;
    s->frames.resize(static_cast<size_t>(frames));
    return g_Sprites.Append(std::move(s), "spr");
  }
  static int32_t AddBackground() {
    auto b = std::make_unique<CBackground>();
    b->width = 32;
    b->height = 16;
    return g_Backgrounds.Append(std::move(b), "bg");
  }
  static int32_t AddObject(int32_t sprite) {
    auto o = std::make_unique<CObject>();
    o->sprite = sprite;
    return g_Objects.Append(std::move(o), "obj");
  }
  CInstance* Place(int32_t object, double x, double y, double depth) {
    CInstance* i = g_Room->Append(std::make_unique<CInstance>(++nextId_, object, x, y));
    i->depth = depth;
    return i;
  }
  CTile& AddTile(int32_t background, double x, double y, double depth) {
    CTile t;
    t.background = background;
    t.x = x;
    t.y = y;
    t.width = t.height = 16;
    t.depth = depth;
    t.id = static_cast<int32_t>(room_->tiles.size()) + 1;
    room_->tiles.push_back(t);
    return room_->tiles.back();
  }

  std::unique_ptr<CRoom> room_;
  CRecordingPainter painter_;
  int32_t nextId_ = 100000;
};

TEST_F(RoomDrawTest, LayersTilesInstancesAndTheCursorComeInDepthOrder) {
  int32_t sprite = AddSprite(3);
  int32_t bg = AddBackground();
  int32_t object = AddObject(sprite);
  room_->layers[0].visible = true;
  room_->layers[0].background = bg;
  room_->layers[1].visible = true;
  room_->layers[1].foreground = true;
  room_->layers[1].background = bg;
  room_->layers[2].visible = true;  // no background: skipped
  AddTile(bg, 10, 0, 5);
  AddTile(bg, 20, 0, 10);
  AddTile(bg, 500, 0, 10);  // outside the room: culled
  AddTile(bg, 30, 0, 0).visible = false;
  CInstance* a = Place(object, 1, 2, 5);
  a->image_index = 2.7;
  CInstance* b = Place(object, 3, 4, 20);
  b->SetImageXScale(2);
  Place(object, 5, 6, 0)->visible = false;
  g_CursorSprite = sprite;
  g_CursorCounter = 4;
  painter_.mouseInside = true;
  painter_.mouseX = 50;
  painter_.mouseY = 60;
  DrawRoom();
  EXPECT_EQ(painter_.calls, (std::vector<std::string>{
                                "viewport 0,0,400,300",
                                "view 0,0,400,300,0",
                                "clear 12632256",
                                "layer 0 over 0,0,400,300",
                                "sprite 0/0 at 3,4 scaled 2,0",  // depth 20
                                "tile 0 at 20,0",                // depth 10
                                "sprite 0/2 at 1,2",             // depth 5: the instance before the tile
                                "tile 0 at 10,0",
                                "layer 0 over 0,0,400,300",  // the foreground
                                "sprite 0/1 at 50,60 scaled 1,0",  // the cursor, frame 4 mod 3
                            }));
  // The lists stay sorted for whoever walks them next.
  EXPECT_EQ(g_Room->active[0], b);
  EXPECT_EQ(room_->tiles[0].depth, 10);
}

// Particles drawn into the same record as the room, by their x position.
class CRecordingParticles : public particles::IParticlePainter {
public:
  explicit CRecordingParticles(std::vector<std::string>& calls) : calls_(calls) {}
  bool SetInterpolation(bool) override { return false; }
  void SetAdditive(bool) override {}
  void DrawSprite(const CSprite&, int64_t, double x, double, double, double, double, int32_t, double) override {
    calls_.push_back("particle at " + std::to_string(static_cast<int>(x)));
  }

private:
  std::vector<std::string>& calls_;
};

TEST_F(RoomDrawTest, ParticleSystemsTakeTheirPlaceInTheDepthOrder) {
  particles::ResetAll();
  CRecordingParticles recorder(painter_.calls);
  particles::SetParticlePainter(&recorder);
  int32_t sprite = AddSprite();
  int32_t bg = AddBackground();
  int32_t object = AddObject(sprite);
  Place(object, 1, 0, 20);
  Place(object, 2, 0, 5);
  AddTile(bg, 10, 0, 5);
  const int32_t type = particles::TypeCreate();
  // A system at each depth: between the instances, equal to the second
  // instance and the tile, below everything, and too low to be drawn; one
  // more that is not drawn automatically.
  const double depths[] = {10, 5, -50, -100000000, 7};
  for (int k = 0; k < 5; ++k) {
    const int32_t system = particles::SystemCreate();
    particles::System(system)->depth = depths[k];
    particles::ParticlesCreate(system, 100 + k, 0, type, 1);
  }
  particles::System(4)->automaticDraw = false;
  DrawRoom();
  particles::SetParticlePainter(particles::DeviceParticlePainter());
  particles::ResetAll();
  EXPECT_EQ(painter_.calls, (std::vector<std::string>{
                                "viewport 0,0,400,300",
                                "view 0,0,400,300,0",
                                "clear 12632256",
                                "sprite 0/0 at 1,0",  // depth 20
                                "particle at 100",    // depth 10
                                "particle at 101",    // depth 5: the system, the instance, the tile
                                "sprite 0/0 at 2,0",
                                "tile 0 at 10,0",
                                "particle at 102",  // depth -50
                            }));
}

TEST_F(RoomDrawTest, ADrawEventReplacesTheSprite) {
  int32_t object = AddObject(AddSprite());
  ASSERT_TRUE(g_Objects.Get(object)->Event(EV_DRAW, 0)->AddCodeAction("global.drawn = id;"));
  BuildEventLists();
  CInstance* i = Place(object, 0, 0, 0);
  DrawRoom();
  for (const std::string& call : painter_.calls) EXPECT_EQ(call.find("sprite"), std::string::npos) << call;
  EXPECT_EQ(Value("return global.drawn;").real, i->id);
}

TEST_F(RoomDrawTest, ViewsFollowWithinTheRoomAndTheirSpeed) {
  int32_t object = AddObject(AddSprite());
  room_->viewsEnabled = true;
  CView& v = room_->views[0];
  v.visible = true;
  v.viewWidth = 200;
  v.viewHeight = 100;
  v.hborder = 32;
  v.vborder = 32;
  v.follow = object;
  struct Case {
    double x, y;
    int32_t hspeed;
    int32_t viewX, viewY;
  };
  const Case cases[] = {
      {100, 50, -1, 0, 0},      // inside the borders: stays
      {190, 50, -1, 22, 0},     // past the right border by 22
      {380, 290, -1, 200, 200},  // clamped to the room
      {10, 10, 5, 195, 195},    // at most 5 a step towards the target
  };
  for (const Case& c : cases) {
    if (c.hspeed < 0) v.viewX = v.viewY = 0;
    v.hspeed = v.vspeed = c.hspeed;
    g_Room->Clear();
    Place(object, c.x, c.y, 0);
    if (c.hspeed >= 0) v.viewX = v.viewY = 200;
    FollowViews(*room_);
    EXPECT_EQ(v.viewX, c.viewX) << c.x;
    EXPECT_EQ(v.viewY, c.viewY) << c.y;
  }
  // Wider than the room: it ends at a negative x. Following an id that is
  // gone: it stays.
  v.viewWidth = 640;
  v.hspeed = -1;
  FollowViews(*room_);
  EXPECT_EQ(v.viewX, -240);
  v.follow = 123456;
  v.viewX = 7;
  FollowViews(*room_);
  EXPECT_EQ(v.viewX, 7);
}

TEST_F(RoomDrawTest, RegionAndCaptionFollowTheRoom) {
  int32_t w = 0, h = 0;
  RegionForRoom(*room_, 1024, 768, w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(400, 300));
  room_->viewsEnabled = true;
  RegionForRoom(*room_, 1024, 768, w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(8, 8));  // no visible view
  room_->views[1].visible = true;
  room_->views[1].portX = 10;
  room_->views[1].portWidth = 2000;
  room_->views[1].portHeight = 240;
  RegionForRoom(*room_, 1024, 768, w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1024, 240));

  room_->caption = "Room";
  g_Score = 0;
  g_Lives = 3;
  g_Health = 99.5;
  EXPECT_EQ(RoomCaption(*room_), "Room");
  g_Score = 12;
  EXPECT_EQ(RoomCaption(*room_), "Room Score: 12");
  Run("show_lives = 1; show_health = 1; caption_lives = 'L='; show_score = 0;");
  EXPECT_EQ(RoomCaption(*room_), "Room L=3 Health: 100");
  Run("show_score = 1;");
  g_Score = 0;
  EXPECT_EQ(RoomCaption(*room_), "Room Score: 0 L=3 Health: 100");  // once set, shown at 0 too
}

TEST_F(RoomDrawTest, TileFunctionsFindChangeAndDelete) {
  int32_t bg = AddBackground();
  g_LastTileId = 10000000;
  g_Settings.DisplayErrors = true;
  const std::string b = std::to_string(bg);
  struct Case {
    std::string program;
    double expected;
  };
  const Case cases[] = {
      {"return tile_add(" + b + ", 0, 0, 16, 16, 10, 20, 0);", 10000001},
      {"return tile_add(" + b + ", 0, 0, 16, 16, 40, 20, -5);", 10000002},
      {"return tile_get_x(10000001) + tile_get_depth(10000002);", 5},
      {"return tile_find(12, 22, false);", 10000001},  // depth 0 is background for tile_find
      {"return tile_find(12, 22, true);", -1},
      {"return tile_find(42, 22, true);", 10000002},
      {"tile_layer_shift(-5, 100, 0); return tile_get_x(10000002);", 140},
      {"tile_set_region(10000001, 1.6, 2, 3, 4); return tile_get_left(10000001);", 2},
      {"return tile_exists(77);", 0},
      {"tile_delete_at(10, 20, true); return tile_exists(10000001);", 0},  // depth 0 deleted in both modes
      {"return tile_get_background(99);", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.program).real, c.expected) << c.program;
  ui_.dialogs.clear();
  Run("tile_add(99, 0, 0, 1, 1, 0, 0, 0); tile_delete(5);");
  ASSERT_EQ(ui_.dialogs.size(), 2u);
  EXPECT_NE(ui_.dialogs[0].text.find("Background does not exist."), std::string::npos);
  EXPECT_NE(ui_.dialogs[1].text.find("Tile does not exist."), std::string::npos);
}

TEST_F(RoomDrawTest, LayerAndViewVariablesReachTheRoom) {
  int32_t bg = AddBackground();
  const std::string b = std::to_string(bg);
  struct Case {
    std::string program;
    double expected;
  };
  const Case cases[] = {
      {"background_index[2] = " + b + "; return background_width[2] + background_height[2];", 48},
      {"background_visible[9] = 1; return background_visible[0];", 1},  // outside 0 to 7: layer 0
      {"background_x[1] = 2.5; return background_x[1];", 2.5},
      {"view_xview[3] = 10.6; return view_xview[3];", 11},
      {"view_enabled = true; return view_enabled;", 1},
      {"background_color = 255; return background_color;", 255},
      {"return view_current;", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.program).real, c.expected) << c.program;
  EXPECT_EQ(room_->layers[2].background, bg);
  EXPECT_TRUE(room_->viewsEnabled);
}

// --- On the device -----------------------------------------------------------

// The room drawn by the device's painter on a device of the screen's size.
class GfxRoomDraw : public RoomDrawTest {
protected:
  void SetUp() override {
    RoomDrawTest::SetUp();
    // The drawing size is cut to the screen, which the back buffer covers.
    gfx_test::OpenDevice(100000, 100000);
    width_ = DrawingWidth();
    height_ = DrawingHeight();
    ASSERT_EQ(Device()->BackBufferWidth(), width_);
    ASSERT_EQ(Device()->BackBufferHeight(), height_);
    InstallDevicePainter();
    room_->width = 2 * width_;
    room_->height = 2 * height_;
  }
  void TearDown() override {
    g_Sprites.Clear();
    ReleaseDevice();
    g_RenderState = RRenderStateMemory{};
    RoomDrawTest::TearDown();
  }
  // An 8 x 8 picture with a colour of its own in every pixel.
  static CBitmap32 Picture() {
    CBitmap32 b(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        b.At(x, y) = 0xFF000040u | static_cast<uint32_t>(x * 30 + 20) << 16 | static_cast<uint32_t>(y * 30 + 20) << 8;
    return b;
  }
  static int32_t AddPictureSprite(int32_t xOrigin, int32_t yOrigin) {
    auto s = std::make_unique<CSprite>();
    EXPECT_TRUE(s->LoadFromBitmap(Picture(), true, false, false, false, false, xOrigin, yOrigin));
    return g_Sprites.Append(std::move(s), "spr");
  }
  // Every instance drawn through the viewport and view as the painter
  // draws a sprite, one by one, over the viewport cleared to the room's
  // colour.
  void DrawEveryInstance(int32_t x, int32_t y, int32_t w, int32_t h, const CView& view) {
    SetViewport(x, y, w, h);
    SetViewTransform(view.viewX, view.viewY, view.viewWidth, view.viewHeight, 0);
    Device()->Clear(VertexColor(room_->backgroundColor, 1.0));
    for (const CInstance* i : g_Room->active) {
      const CSprite* s = g_Sprites.Get(i->sprite_index);
      if (i->image_xscale == 1 && i->image_yscale == 1 && i->image_angle == 0)
        DrawTexture(s->Texture(0), i->x - s->xOrigin, i->y - s->yOrigin);
      else
        DrawTextureTransformed(s->Texture(0), i->image_blend, i->image_alpha, i->image_angle * std::numbers::pi / 180,
                               i->image_xscale, i->image_yscale, i->x, i->y, s->xOrigin, s->yOrigin);
    }
  }
  // Instances of the sprite at (x, y), and turned and scaled ones about it,
  // around the point (x, y) of the room.
  void PlaceAround(int32_t object, double x, double y) {
    for (double d : {-9.0, -8.0, -7.0, -1.0, -0.6, -0.5, -0.4, 0.0, 0.5, 1.0, 2.0}) {
      Place(object, x + d, y - 40, 0);
      Place(object, x - 40, y + d, 0);
      Place(object, x + d, y + d, 0);
    }
    CInstance* mirrored = Place(object, x + 20, y - 60, 0);
    mirrored->image_xscale = -3;
    CInstance* turned = Place(object, x + 6, y - 80, 0);
    turned->image_angle = 45;
    turned->image_xscale = turned->image_yscale = 2;
    CInstance* tall = Place(object, x - 60, y + 12, 0);
    tall->image_yscale = -2.5;
  }

  int32_t width_ = 0, height_ = 0;
};

TEST_F(GfxRoomDraw, EverySpriteThatReachesTheScreenIsDrawn) {
  // Sprites at the right and bottom edges of the screen, partly on it or
  // just off it, plain, turned, scaled and mirrored, with and without an
  // origin, and far beyond the screen.
  const int32_t plain = AddObject(AddPictureSprite(0, 0)), centred = AddObject(AddPictureSprite(4, 4));
  PlaceAround(plain, width_, height_);
  PlaceAround(centred, width_ + 4, height_ - 100);
  Place(plain, 1.5 * width_, 1.5 * height_, 0);
  SetViewport(0, 0, width_, height_);
  DrawRoom();
  const CBitmap32 room = Capture(0, 0, width_, height_);
  // The corner pixel shows the first column and row of the sprite there.
  EXPECT_EQ(room.At(width_ - 1, height_ - 1), Picture().At(0, 0));
  CView whole;
  whole.viewWidth = room_->width;
  whole.viewHeight = room_->height;
  DrawEveryInstance(0, 0, room_->width, room_->height, whole);
  EXPECT_TRUE(Capture(0, 0, width_, height_) == room);
}

TEST_F(GfxRoomDraw, ViewsWhosePortsRunOffTheScreenShowEverySpriteThatReachesIt) {
  // One view as it is, its port running off the right and bottom of the
  // screen; one at twice the size, its port running off the bottom.
  const int32_t plain = AddObject(AddPictureSprite(0, 0)), centred = AddObject(AddPictureSprite(4, 4));
  room_->viewsEnabled = true;
  CView& near = room_->views[0];
  near.visible = true;
  near.viewX = 100;
  near.viewY = 50;
  near.viewWidth = near.portWidth = width_;
  near.viewHeight = near.portHeight = height_;
  near.portX = width_ / 2;
  near.portY = height_ / 2;
  CView& zoomed = room_->views[1];
  zoomed.visible = true;
  zoomed.viewX = width_;
  zoomed.viewY = height_;
  zoomed.viewWidth = width_ / 4;
  zoomed.viewHeight = height_ / 4;
  zoomed.portX = 0;
  zoomed.portY = height_ / 2;
  zoomed.portWidth = width_ / 2;
  zoomed.portHeight = height_ / 2 + 64;
  // Where the ports leave the screen, in the room.
  PlaceAround(plain, near.viewX + width_ / 2, near.viewY + height_ / 2);
  PlaceAround(centred, zoomed.viewX + zoomed.viewWidth / 2.0,
              zoomed.viewY + (height_ - zoomed.portY) * zoomed.viewHeight / double(zoomed.portHeight));
  SetViewport(0, 0, width_, height_);
  Device()->Clear(VertexColor(g_Window.color, 1.0));
  DrawRoom();
  const CBitmap32 room = Capture(0, 0, width_, height_);
  SetViewport(0, 0, width_, height_);
  Device()->Clear(VertexColor(g_Window.color, 1.0));
  DrawEveryInstance(near.portX, near.portY, near.portWidth, near.portHeight, near);
  DrawEveryInstance(zoomed.portX, zoomed.portY, zoomed.portWidth, zoomed.portHeight, zoomed);
  EXPECT_TRUE(Capture(0, 0, width_, height_) == room);
}

TEST_F(GfxRoomDraw, ASpriteOffTheScreenLeavesTheStateItsDrawingWould) {
  // Texture repeat is on. The sprite drawn first, off the screen, sets
  // the image drawing's state, which clamps; the textured primitive of the
  // draw event after it takes that state, whether the sprite's quad went
  // to the device or not.
  const int32_t sprite = AddPictureSprite(0, 0);
  Place(AddObject(sprite), width_ + 100, 100, 10);
  const int32_t drawer = AddObject(-1);
  ASSERT_TRUE(g_Objects.Get(drawer)->Event(EV_DRAW, 0)->AddCodeAction(
      "draw_primitive_begin_texture(5, sprite_get_texture(" + std::to_string(sprite) +
      ", 0));"
      "draw_vertex_texture_color(20, 20, 0, 0, 16777215, 1);"
      "draw_vertex_texture_color(36, 20, 2, 0, 16777215, 1);"
      "draw_vertex_texture_color(20, 28, 0, 1, 16777215, 1);"
      "draw_vertex_texture_color(36, 28, 2, 1, 16777215, 1);"
      "draw_primitive_end();"));
  BuildEventLists();
  Place(drawer, 0, 0, 0);
  g_RenderState.textureRepeat = true;
  ApplyRenderState();
  DrawRoom();
  // Beyond the texture's right edge its last column (red 230) stretches
  // on; repeated, the third column (red 80) would be there.
  EXPECT_EQ(GetPixel(30, 24) & 0xFF, 230);
}

}  // namespace
