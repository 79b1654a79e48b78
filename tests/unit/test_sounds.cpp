// Sounds: the section, adding and replacing from files.
#include <gtest/gtest.h>

#include "resources/Resource_Records.h"
#include "resources/Sound_Main.h"
#include "runner/Support_Stream.h"
#include "test_util.h"

namespace {

class SoundTest : public ::testing::Test {
protected:
  // Sounds live in the global g_Sounds table, so it is emptied before and after each test;
  // otherwise counts and indexes would carry over between tests.
  void SetUp() override { g_Sounds.Clear(); }
  void TearDown() override { g_Sounds.Clear(); }
  test_util::ScratchDir scratch_;
};

TEST_F(SoundTest, TheSectionKeepsEveryField) {
  records::SoundData data;
  data.kind = 1;
  data.fileType = ".mid";
  data.fileName = "theme.mid";
  data.data = std::vector<uint8_t>{'M', 'T', 'h', 'd'};
  data.effects = 3;
  data.volume = 0.5;
  data.preload = false;
  CStream s;
  // The stream is built by hand in the section's layout: the int 400, a count of 2, then a flag
  // per entry, true followed by a name and a record, false with neither; the absent entry still
  // counts.
  WriteInt(s, 400);
  WriteInt(s, 2);
  WriteBool(s, true);
  WriteString(s, "snd_theme");
  records::WriteSound(s, data);
  WriteBool(s, false);
  s.Seek(0);
  ASSERT_TRUE(ReadSoundSection(s));
  EXPECT_EQ(g_Sounds.Count(), 2);
  EXPECT_EQ(g_Sounds.Find("snd_theme"), 0);
  EXPECT_EQ(static_cast<const records::SoundData&>(*g_Sounds.Get(0)), data);
  EXPECT_EQ(g_Sounds.Get(0)->handle, -1);
  EXPECT_TRUE(PrepareSounds());
}

TEST_F(SoundTest, AddingAndReplacingFromFiles) {
  std::string file = scratch_.Path() + "/Boom.Wav";
  test_util::WriteTextFile(file, "RIFF....WAVE");
  // The file is named Boom.Wav so the test can see the extension kept in its own case and the path
  // cut to the bare name, with all 12 bytes as data.
  int32_t index = AddSound(file, 0, false);
  ASSERT_EQ(index, 0);
  EXPECT_EQ(g_Sounds.Name(0), "__newsound0");
  const CSound& added = *g_Sounds.Get(0);
  EXPECT_EQ(added.fileType, ".Wav");
  EXPECT_EQ(added.fileName, "Boom.Wav");
  EXPECT_EQ(added.data->size(), 12u);

  // A file that cannot be read gives -1 and adds no entry.
  EXPECT_EQ(AddSound(scratch_.Path() + "/missing.wav", 0, false), -1);
  EXPECT_EQ(g_Sounds.Count(), 1);

  // A replacement that cannot read its file leaves a reset sound behind.
  EXPECT_FALSE(ReplaceSound(0, scratch_.Path() + "/missing.wav", 2, true));
  EXPECT_EQ(g_Sounds.Name(0), "__newsound0");
  EXPECT_FALSE(g_Sounds.Get(0)->data.has_value());
  EXPECT_EQ(g_Sounds.Get(0)->kind, -1);
  EXPECT_TRUE(ReplaceSound(0, file, 1, false));
  EXPECT_EQ(g_Sounds.Get(0)->kind, 1);
  // Index 1 was never added, so replacing it fails; deleting index 0 a second time fails too.
  EXPECT_FALSE(ReplaceSound(1, file, 1, false));
  EXPECT_TRUE(DeleteSound(0));
  EXPECT_FALSE(DeleteSound(0));
}

}  // namespace
