// The loader in-process: what a game file leaves in the runner's state, and
// the failures that are hard to bring about from outside.
#include <gtest/gtest.h>

#include "Pack_Game.h"
#include "platform/Platform_UI.h"
#include "resources/Graphics_BMP.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "runner/Help_Main.h"
#include "runner/Runner_Form.h"
#include "runner/Runner_Global.h"
#include "runner/Runner_Load.h"
#include "runner/Support_File.h"
#include "test_util.h"

namespace {

class LoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("TMPDIR", scratch_.Path().c_str(), 1);
    ASSERT_TRUE(CreateTempDir());
  }
  void TearDown() override {
    DeleteTempDir();
    ::unsetenv("TMPDIR");
  }

  // Loads the game; the messages shown land in `messages`.
  bool Load(const pack::Game& game) {
    auto ui = platform::CreateHeadlessUI([this](std::string_view m) { messages.emplace_back(m); });
    TLoadForm form(*ui, false);
    CLoadContext ctx{*ui, form};
    return ReadGameBytes(pack::WriteGameFile(game), ctx);
  }

  static pack::Game Minimal() {
    pack::Game g;
    g.roomOrder = {0};
    return g;
  }

  test_util::ScratchDir scratch_;
  std::vector<std::string> messages;
};

TEST_F(LoadTest, EveryStoredValueReachesTheRunner) {
  pack::Game g = Minimal();
  g.gameId = -17;
  g.guid = std::array<uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  g.debugMode = true;
  pack::Settings& s = g.settings;
  s.fullScreen = true;
  s.scaling = -1;
  s.windowColor = 0x123456;
  s.changeDisplayMode = true;
  s.resolutionCode = 7;
  s.f4SwitchesScreen = false;
  s.priority = 2;
  s.showProgressBar = false;
  s.loadingImage = EncodeBMP(CBitmap32(5, 3), false);
  s.loadingOpacity = 10;
  s.DisplayErrors = false;
  s.WriteErrorLog = true;
  s.AbortOnError = true;
  s.UninitializedIsZero = true;
  s.constantNames = {"A", "B"};
  s.constantValues = {"1", "'two'"};
  g.lastInstanceId = 100123;
  g.lastTileId = 10000456;
  g.information.caption = "About";
  g.information.width = 400;
  g.information.text = "{\\rtf1 hi}";
  g.libraryInitCode = {"a = 1;", ""};
  g.roomOrder = {3, 1, 2};
  g.removeIncludedFiles = true;

  ASSERT_TRUE(Load(g));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(g_Game.gameId, -17);
  EXPECT_EQ(g_Game.guid[15], 16);
  EXPECT_TRUE(g_Game.debugMode);
  EXPECT_TRUE(g_Settings.fullScreen);
  EXPECT_EQ(g_Settings.scaling, -1);
  EXPECT_EQ(g_Settings.windowColor, 0x123456);
  EXPECT_EQ(g_Settings.resolutionCode, 7);
  EXPECT_FALSE(g_Settings.f4SwitchesScreen);
  EXPECT_EQ(g_Settings.priority, 2);
  EXPECT_FALSE(g_Settings.showProgressBar);
  EXPECT_EQ(g_Settings.loadingOpacity, 10);
  EXPECT_FALSE(g_Settings.DisplayErrors);
  EXPECT_TRUE(g_Settings.WriteErrorLog);
  EXPECT_TRUE(g_Settings.AbortOnError);
  EXPECT_TRUE(g_Settings.UninitializedIsZero);
  EXPECT_EQ(g_Settings.constantNames, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(g_Settings.constantValues, (std::vector<std::string>{"1", "'two'"}));
  // The loading form took its picture over.
  EXPECT_EQ(g_Settings.loadingImage, nullptr);
  EXPECT_EQ(g_LastInstanceId, 100123);
  EXPECT_EQ(g_LastTileId, 10000456);
  EXPECT_EQ(g_GameInformation.caption, "About");
  EXPECT_EQ(g_GameInformation.width, 400);
  EXPECT_EQ(g_GameInformation.text, "{\\rtf1 hi}");
  EXPECT_EQ(g_LibraryInitCode, (std::vector<std::string>{"a = 1;", ""}));
  EXPECT_EQ(g_RoomOrder, (std::vector<int32_t>{3, 1, 2}));
  EXPECT_TRUE(g_Container.removeIncludedFiles);
  g_Settings = CGameSettings{};
}

TEST_F(LoadTest, IncludedFilesAndTheLibraryGoToTheTemporaryDirectory) {
  pack::Game g = Minimal();
  g.libraryName = "..\\..\\evil\\lib.dll";
  g.libraryData = {'L'};
  g.includedFiles = {{"one.txt", {'1'}}, {"two.txt", {'2', '2'}}};
  ASSERT_TRUE(Load(g));
  // The library keeps only its plain file name.
  EXPECT_EQ(g_Container.libraryPath, TempDir() + "/lib.dll");
  EXPECT_EQ(test_util::ReadTextFile(g_Container.libraryPath), "L");
  ASSERT_EQ(g_Container.extractedFiles.size(), 2u);
  EXPECT_EQ(g_Container.extractedFiles[0], TempDir() + "/one.txt");
  EXPECT_EQ(test_util::ReadTextFile(g_Container.extractedFiles[1]), "22");
}

TEST_F(LoadTest, WithoutATemporaryDirectoryTheLibraryCannotBeWritten) {
  DeleteTempDir();
  EXPECT_FALSE(Load(Minimal()));
  EXPECT_EQ(messages, (std::vector<std::string>{"Failed to initialize D3DX."}));
}

TEST_F(LoadTest, ARecordOfAWrongVersionFailsTheLoad) {
  // The game data after the header, built by hand: default settings, no
  // sounds, one sprite whose record has a wrong version.
  CStream s;
  WriteInt(s, 600);
  for (int field = 2; field <= 21; ++field) WriteInt(s, 0);
  WriteBool(s, false);  // no progress bar, so no bar pictures
  WriteBool(s, false);  // no loading picture
  for (int field = 24; field <= 30; ++field) WriteInt(s, 0);
  WriteInt(s, 0);  // no constants
  WriteInt(s, 400);  // sounds: none
  WriteInt(s, 0);
  WriteInt(s, 400);  // sprites: one, present
  WriteInt(s, 1);
  WriteBool(s, true);
  WriteString(s, "spr_player");
  WriteInt(s, 541);  // a sprite record of a version the runner does not read
  s.Seek(0);

  auto ui = platform::CreateHeadlessUI([this](std::string_view m) { messages.emplace_back(m); });
  TLoadForm form(*ui, false);
  CLoadContext ctx{*ui, form};
  EXPECT_FALSE(ReadGameData(s, ctx));
  EXPECT_EQ(messages, (std::vector<std::string>{"Error: Error in resource data."}));
}

}  // namespace
