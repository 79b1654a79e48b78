// Rooms: the record with its layers, views, instances and tiles; copying;
// the table operations; the room order and the counters.
#include <gtest/gtest.h>

#include "resources/Background_Main.h"
#include "resources/Object_Main.h"
#include "resources/Resource_Records.h"
#include "resources/Room_Main.h"
#include "run/Instance_Class.h"
#include "runner/Support_Stream.h"

namespace {

// Each test starts and ends with the global room, background and object tables and the room order
// emptied, so indices such as room 0 and copy index 1 don't depend on earlier tests.
class RoomTest : public ::testing::Test {
protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    g_Rooms.Clear();
    g_Backgrounds.Clear();
    g_Objects.Clear();
    g_RoomOrder.clear();
  }

  // A room section holding the given rooms, then the two counters.
  static CStream Section(const std::vector<records::RoomData>& rooms, int32_t lastInstance, int32_t lastTile) {
    // Lays out the section as the reader takes it: a leading integer, the room count, then for
    // each room a presence flag, a name and the record, and finally the instance and tile
    // counters.
    CStream s;
    WriteInt(s, 420);
    WriteInt(s, static_cast<int32_t>(rooms.size()));
    for (size_t i = 0; i < rooms.size(); ++i) {
      WriteBool(s, true);
      WriteString(s, "room" + std::to_string(i));
      records::WriteRoom(s, rooms[i]);
    }
    WriteInt(s, lastInstance);
    WriteInt(s, lastTile);
    // Rewinds so that ReadRoomSection reads from the start of what was just written.
    s.Seek(0);
    return s;
  }
};

TEST_F(RoomTest, TheRecordFillsTheRoom) {
  auto background = std::make_unique<CBackground>();
  background->width = 256;
  background->height = 256;
  g_Backgrounds.Append(std::move(background), "bg");
  int32_t parent = NewObject();
  int32_t child = NewObject();
  g_Objects.Get(child)->parent = parent;

  records::RoomData data;
  data.caption = "Hall";
  data.speed = 60;
  data.layers.resize(2);
  data.layers[0] = {true, false, 0, 10, 20, false, true, 2, -1, true};
  // The second layer names background 7, which is never added, so its scale is expected to stay at
  // 1.
  data.layers[1] = {true, true, 7, 0, 0, true, true, 0, 0, true};  // no such background: scale stays 1
  data.viewsEnabled = true;
  data.views.resize(1);
  data.views[0] = {true, 1, 2, 320, 240, 3, 4, 640, 480, 16, 8, 4, 5, child};
  data.instances = {{16, 32, child, 7, "hp = 3;"}, {0, 0, parent, -12, ""}, {0, 0, 99, 5, ""}};
  data.tiles = {{1, 2, 0, 16, 0, 32, 32, 1000, 20000001}};
  // The counters are written after the one room, so they are only read once the room record has
  // been read.
  CStream s = Section({data}, 100500, 20000001);
  ASSERT_TRUE(ReadRoomSection(s));
  EXPECT_EQ(g_LastInstanceId, 100500);
  EXPECT_EQ(g_LastTileId, 20000001);

  CRoom& room = *g_Rooms.Get(0);
  EXPECT_EQ(room.caption, "Hall");
  EXPECT_EQ(room.speed, 60);
  // The expected scales are 640 and 480 each divided by the background's 256: 2.5 and 1.875.
  EXPECT_DOUBLE_EQ(room.layers[0].xscale, 2.5);
  EXPECT_DOUBLE_EQ(room.layers[0].yscale, 1.875);
  EXPECT_EQ(room.layers[0].hspeed, 2);
  EXPECT_FALSE(room.layers[0].tileHorizontally);
  EXPECT_EQ(room.layers[1].xscale, 1);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(room.layers[static_cast<size_t>(i)], CBack{}) << i;
  EXPECT_EQ(room.views[0].portY, 4);
  EXPECT_EQ(room.views[0].follow, child);
  EXPECT_EQ(room.views[1], CView{});

  // The instance of object 99 is still loaded even though that object does not exist; it just
  // belongs to no object list.
  ASSERT_EQ(room.instances.active.size(), 3u);
  EXPECT_EQ(room.instances.active[0]->id, 7);
  EXPECT_EQ(room.instances.active[1]->id, -12);  // kept exactly as stored
  EXPECT_EQ(room.instances.active[0]->x, 16);
  EXPECT_EQ(room.instances.active[0]->creationCode, "hp = 3;");
  ASSERT_EQ(room.tiles.size(), 1u);
  EXPECT_EQ(room.tiles[0].depth, 1000);
  EXPECT_EQ(room.tiles[0].alpha, 1);
  EXPECT_TRUE(room.tiles[0].visible);

  // Instances of a child count for its parent too; an object that does
  // not exist is in no list.
  EXPECT_EQ(room.instances.ExactlyOf(child).size(), 1u);
  EXPECT_EQ(room.instances.OfObject(parent).size(), 2u);
  EXPECT_EQ(room.instances.OfObject(child).size(), 1u);

  // One scroll step adds each layer's speeds to its position: layer 0 starts at 10,20 with speeds
  // 2 and -1, giving 12 and 19.
  room.ScrollLayers();
  EXPECT_EQ(room.layers[0].x, 12);
  EXPECT_EQ(room.layers[0].y, 19);
}

// Nine layers is more than the room's eight, so the record fails; the counters after it are never
// read and the instance counter keeps 77.
TEST_F(RoomTest, ADamagedRecordFailsTheSectionBeforeTheCounters) {
  records::RoomData data;
  data.layers.resize(9);
  CStream s = Section({data}, 1, 2);
  g_LastInstanceId = 77;
  EXPECT_FALSE(ReadRoomSection(s));
  EXPECT_EQ(g_LastInstanceId, 77);
}

TEST_F(RoomTest, CopiesAreDeepAndKeepTheTargetsName) {
  records::RoomData data;
  data.caption = "Original";
  data.layers.resize(1);
  data.layers[0].visible = true;
  data.instances = {{5, 6, 0, 100001, "a = 1;"}};
  data.tiles = {{0, 0, 0, 0, 0, 8, 8, 0, 1}};
  CStream s = Section({data}, 100001, 1);
  ASSERT_TRUE(ReadRoomSection(s));

  // The copy is appended at the next index and gets a generated name instead of the source's name.
  int32_t copy = DuplicateRoom(0);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(g_Rooms.Name(copy), "__newroom1");
  CRoom& original = *g_Rooms.Get(0);
  CRoom& duplicate = *g_Rooms.Get(copy);
  EXPECT_EQ(duplicate.caption, "Original");
  EXPECT_EQ(duplicate.layers, original.layers);
  EXPECT_EQ(duplicate.tiles, original.tiles);
  ASSERT_EQ(duplicate.instances.active.size(), 1u);
  // The instance is a separate object with the same id and code, and moving it leaves the original
  // at 5.
  EXPECT_NE(duplicate.instances.active[0], original.instances.active[0]);
  EXPECT_EQ(duplicate.instances.active[0]->id, 100001);
  EXPECT_EQ(duplicate.instances.active[0]->creationCode, "a = 1;");
  duplicate.instances.active[0]->x = 99;
  EXPECT_EQ(original.instances.active[0]->x, 5);

  int32_t fresh = NewRoom();
  EXPECT_EQ(g_Rooms.Get(fresh)->width, 640);
  // Assigning copies the contents of room 0 but keeps the target's generated name.
  EXPECT_TRUE(AssignRoom(fresh, 0));
  EXPECT_EQ(g_Rooms.Name(fresh), "__newroom2");
  EXPECT_EQ(g_Rooms.Get(fresh)->caption, "Original");
  // A source or target index that does not exist makes assignment fail and duplication return -1.
  EXPECT_FALSE(AssignRoom(fresh, 17));
  EXPECT_FALSE(AssignRoom(17, 0));
  EXPECT_EQ(DuplicateRoom(17), -1);
}

TEST_F(RoomTest, TheRoomOrder) {
  CStream s;
  WriteInt(s, 540);
  WriteInt(s, 3);
  // The order 3, 0, 1 makes 3 the first room and 1 the last; NextRoom and PreviousRoom step
  // through the list, not through the indices.
  for (int32_t r : {3, 0, 1}) WriteInt(s, r);
  s.Seek(0);
  ASSERT_TRUE(ReadRoomOrderSection(s));
  EXPECT_EQ(FirstRoom(), 3);
  EXPECT_EQ(LastRoom(), 1);
  EXPECT_EQ(NextRoom(0), 1);
  EXPECT_EQ(PreviousRoom(0), 3);
  EXPECT_EQ(NextRoom(3), 0);
  EXPECT_EQ(PreviousRoom(7), -1);  // not in the order
  EXPECT_EQ(NextRoom(7), -1);

  CStream empty;
  WriteInt(empty, 540);
  WriteInt(empty, 0);
  empty.Seek(0);
  // A room order with no entries is rejected.
  EXPECT_FALSE(ReadRoomOrderSection(empty));
}

}  // namespace
