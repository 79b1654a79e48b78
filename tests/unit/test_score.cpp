// The high-score table: the letter encoding of its stored values, where a
// new score enters, the table window of a run without a screen, and a
// store that cannot be used.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "lang_util.h"
#include "platform/Platform_Store.h"
#include "resources/Graphics_Bitmap32.h"
#include "run/Run_Score.h"
#include "test_util.h"

using namespace lang_test;

namespace {

// Worked out by hand: byte k (from 1) of the 16 score bytes and the name
// gains k + game id, and each byte is two letters from "A".
struct EncodingCase {
  int32_t gameId;
  int32_t score;
  const char* name;
  const char* text;
};
const EncodingCase kEncodings[] = {
    // Bytes 1 to 16 are just their shifts 1 to 16.
    {0, 0, "", "ABACADAEAFAGAHAIAJAKALAMANAOAPBA"},
    // A game id of 255 takes one off every shift (modulo 256).
    {255, 0, "", "AAABACADAEAFAGAHAIAJAKALAMANAOAP"},
    // 300 = 0x012C: 0x2C + 1 = 0x2D and 0x01 + 2 = 0x03; "A" (65) + 17 = 0x52.
    {0, 300, "A", "CNADADAEAFAGAHAIAJAKALAMANAOAPBAFC"},
    // -1 is sixteen bytes 0xFF; 1000 shifts like 232: 0xFF + 1 + 232 = 0xE8.
    {1000, -1, "", "OIOJOKOLOMONOOOPPAPBPCPDPEPFPGPH"},
};

TEST(ScoreEncoding, EncodesAndDecodesTheWorkedValues) {
  for (const EncodingCase& c : kEncodings) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EncodeScoreEntry(c.name, c.score, c.gameId), c.text);
    EXPECT_EQ(DecodeScoreEntry(c.text, c.gameId), (RScoreEntry{c.name, c.score}));
  }
}

TEST(ScoreEncoding, RoundTripsLongNamesAndAllBytes) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  for (int32_t gameId : {0, 17, -3, 2147483647}) {
    for (int32_t score : {0, 1, 255, 256, -1000, 2147483647, -2147483647 - 1}) {
      std::optional<RScoreEntry> back = DecodeScoreEntry(EncodeScoreEntry(every, score, gameId), gameId);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->score, score);
      // Names keep their first 240 characters.
      EXPECT_EQ(back->name, every.substr(0, 240));
    }
  }
}

TEST(ScoreEncoding, RejectsTextItDidNotWrite) {
  for (const char* text : {"", "ABACADAEAFAGAHAIAJAKALAMANAOAP", "ABACADAEAFAGAHAIAJAKALAMANAOAPBAF",
                           "ABACADAEAFAGAHAIAJAKALAMANAOAPBQ", "abacadaeafagahaiajakalamanaoapba"})
    EXPECT_EQ(DecodeScoreEntry(text, 0), std::nullopt) << text;
}

// The functions on a table in a scratch data folder.
class ScoreTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    const char* saved = getenv("XDG_DATA_HOME");
    saved_ = saved ? std::optional<std::string>(saved) : std::nullopt;
    data_ = scratch_.Path() + "/data";
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    platform::CloseUserStore();
    g_ScoreSettings = CScoreSettings{};
    g_Game.gameId = 4242;
  }
  void TearDown() override {
    platform::CloseUserStore();
    if (saved_) setenv("XDG_DATA_HOME", saved_->c_str(), 1); else unsetenv("XDG_DATA_HOME");
    g_Game = CGameIdentity{};
    g_ScoreSettings = CScoreSettings{};
    LanguageTest::TearDown();
  }

  void RunOk(std::string_view program) {
    Outcome o = Run(program);
    ASSERT_TRUE(o.ran) << Visible(o.error);
  }
  // The table as "name score" a place, through the language.
  std::vector<std::string> Places() {
    std::vector<std::string> out;
    for (int i = 1; i <= 10; ++i) {
      Outcome o = Run("return highscore_name(" + std::to_string(i) + ") + ' ' + string(highscore_value(" +
                      std::to_string(i) + "))");
      out.push_back(o.value.str.Str());
    }
    return out;
  }
  static std::vector<std::string> Expect(std::vector<std::string> top) {
    while (top.size() < 10) top.push_back("<nobody> 0");
    return top;
  }

  std::string data_;
  std::optional<std::string> saved_;
};

TEST_F(ScoreTest, AddKeepsTheOrderOfInsertion) {
  struct Case {
    const char* program;
    std::vector<std::string> top;
  };
  const Case cases[] = {
      // 0 is not less than the 0 of an empty place.
      {"highscore_add('zero', 0)", {}},
      // A tie goes below the places it ties with.
      {"highscore_add('a', 10) highscore_add('b', 10) highscore_add('c', 20)", {"c 20", "a 10", "b 10"}},
      // Scores are rounded half to even.
      {"highscore_add('h', 2.5) highscore_add('i', 3.5)", {"i 4", "h 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    RunOk("highscore_clear()");
    RunOk(c.program);
    EXPECT_EQ(Places(), Expect(c.top));
  }
}

TEST_F(ScoreTest, AFullTableDropsItsLastPlace) {
  RunOk("highscore_clear() for (i = 1; i <= 10; i += 1) highscore_add('p' + string(i), 10 * i)");
  std::vector<std::string> full;
  for (int i = 10; i >= 1; --i) full.push_back("p" + std::to_string(i) + " " + std::to_string(10 * i));
  EXPECT_EQ(Places(), full);
  // Equal to every place below it, and less than the last: no change.
  RunOk("highscore_add('low', 10) highscore_add('lower', 5)");
  EXPECT_EQ(Places(), full);
  RunOk("highscore_add('new', 55)");
  std::vector<std::string> after(full.begin(), full.begin() + 5);
  after.push_back("new 55");
  after.insert(after.end(), full.begin() + 5, full.begin() + 9);
  EXPECT_EQ(Places(), after);
  // Places outside 1 to 10 read as empty.
  Outcome o = Run("return highscore_name(0) + string(highscore_value(11))");
  EXPECT_TRUE(Matches(o.value, Str("<nobody>0")));
}

TEST_F(ScoreTest, TheWindowStoresTheTypedNameAtTheNewPlace) {
  RunOk("highscore_set_strings('Best', '---', 'bye') highscore_clear() highscore_add('a', 30) highscore_add('b', 10)");
  ui_.textAnswers = {"Kim"};
  RunOk("highscore_show(20)");
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0],
            "Best\n1. a 30\n2.  20 <\n3. b 10\n4. --- 0\n5. --- 0\n6. --- 0\n7. --- 0\n8. --- 0\n9. --- 0\n10. --- "
            "0\nbye");
  EXPECT_EQ(Places(), (std::vector<std::string>{"a 30", "Kim 20", "b 10", "--- 0", "--- 0", "--- 0", "--- 0",
                                               "--- 0", "--- 0", "--- 0"}));
  // No place for the score: the table is only shown. No answer left: the
  // new place keeps an empty name.
  RunOk("highscore_show(0) highscore_show(40)");
  EXPECT_EQ(ui_.questions.size(), 2u);
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(Places()[0], " 40");
}

TEST_F(ScoreTest, AddCurrentAsksFromTheLastPlaceOn) {
  RunOk("highscore_clear() for (i = 1; i <= 10; i += 1) highscore_add('p', 10 * i)");
  ui_.textAnswers = {"Ann", "Bo"};
  // Below the last place: no question.
  RunOk("score = 9 highscore_add_current()");
  EXPECT_TRUE(ui_.questions.empty());
  // Equal to it: the question, but no change.
  RunOk("score = 10 highscore_add_current()");
  ASSERT_EQ(ui_.questions.size(), 1u);
  // Asked in the game's input box, preset to "player".
  EXPECT_EQ(ui_.questions[0],
            "You reached a place in the highscore table.\rPlease provide your name.\n[input: player]\n[2: OK]");
  EXPECT_EQ(Places()[9], "p 10");
  RunOk("score = 95 highscore_add_current()");
  EXPECT_EQ(Places()[1], "Bo 95");
  // Without an answer the name is the preset one.
  RunOk("score = 1000 highscore_add_current()");
  EXPECT_EQ(Places()[0], "player 1000");
}

TEST_F(ScoreTest, ADamagedStoreReadsAsEmptyPlacesAndIsKept) {
  std::filesystem::create_directories(data_ + "/korvane");
  std::ofstream(data_ + "/korvane/store.db") << std::string(2048, '#');
  RunOk("highscore_add('x', 50) highscore_clear()");
  ui_.textAnswers = {"y"};
  RunOk("highscore_show(70)");
  EXPECT_EQ(Places(), Expect({}));
  EXPECT_EQ(std::filesystem::file_size(data_ + "/korvane/store.db"), 2048u);
}

TEST_F(ScoreTest, EachGameHasItsOwnTable) {
  RunOk("highscore_clear() highscore_add('mine', 5)");
  g_Game.gameId = 4243;
  EXPECT_EQ(Places(), Expect({}));
  EXPECT_TRUE(platform::UserStore().Read("Software\\Korvane\\Scores\\4242", "Rank1"));
}

TEST(ScoreWindow, PictureMatchesItsGoldenPicture) {
  // A new third place being named, in a bold font and other colours.
  const CScoreSettings saved = g_ScoreSettings;
  g_ScoreSettings.fontStyle = 1;
  g_ScoreSettings.backColor = 0xF0FFF0;
  g_ScoreSettings.newColor = 0x0000C0;
  g_ScoreSettings.otherColor = 0x604020;
  CScoreTable table;
  table.fill({"<nobody>", 0});
  table[0] = {"Ada", 1200};
  table[1] = {"Bob", 750};
  table[2] = {"", 500};
  table[3] = {"Cy", 75};
  test_util::ExpectGoldenImage(PaintScoreTable(table, 2, "Zo"), "highscore_window.png");
  g_ScoreSettings = saved;
}

}  // namespace
