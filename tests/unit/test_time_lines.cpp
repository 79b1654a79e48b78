// Time lines: the moment operations and compiling their actions.
#include <gtest/gtest.h>

#include "lang_util.h"
#include "resources/Resource_Records.h"
#include "resources/TimeLine_Main.h"
#include "runner/Support_Stream.h"

namespace {

using namespace lang_test;

// Reads each moment's time by index from 0 to Count() - 1, so a test can compare the whole ordered
// list in one check.
std::vector<int32_t> Times(const CTimeLine& t) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < t.Count(); ++i) out.push_back(t.Time(i));
  return out;
}

// Moments are added as 10, 0, 5 but must read back sorted. AddMoment returns the index the time
// ends up at. An empty time line already answers FirstAtOrAfter with 0, its Count().
TEST(TimeLine, MomentsStayInTimeOrder) {
  CTimeLine t;
  EXPECT_EQ(t.FirstAtOrAfter(3), 0);
  for (int32_t time : {10, 0, 5}) t.AddMoment(time);
  EXPECT_EQ(Times(t), (std::vector<int32_t>{0, 5, 10}));
  CEvent* five = t.Event(1);
  EXPECT_EQ(t.AddMoment(5), 1);  // exists: nothing changes
  EXPECT_EQ(t.Event(1), five);
  // 7 falls between 5 and 10, so it takes index 2 of {0, 5, 7, 10}.
  EXPECT_EQ(t.AddMoment(7), 2);
  t.ClearMoment(5);
  EXPECT_EQ(Times(t), (std::vector<int32_t>{0, 7, 10}));
  // No moment has time 6, so clearing it leaves all three moments.
  t.ClearMoment(6);
  EXPECT_EQ(t.Count(), 3);

  // IndexAt matches exact times only. An index outside 0..Count()-1 reads as time 0 and a null
  // event.
  EXPECT_EQ(t.IndexAt(7), 1);
  EXPECT_EQ(t.IndexAt(8), -1);
  EXPECT_EQ(t.Time(3), 0);
  EXPECT_EQ(t.Event(-1), nullptr);
  struct Case {
    double p;
    int32_t first;
  };
  // FirstAtOrAfter takes a real position over {0, 7, 10}. For example, 0.5 passes time 0 and gives
  // index 1. 10.5 passes every moment and gives Count(), 3.
  for (Case c : {Case{-5, 0}, Case{0, 0}, Case{0.5, 1}, Case{7, 1}, Case{10, 2}, Case{10.5, 3}})
    EXPECT_EQ(t.FirstAtOrAfter(c.p), c.first) << c.p;
}

// The global time line list is emptied before and after each test, so NewTimeLine starts at index
// 0 and no time line reaches the next test. DisplayErrors makes compile errors show up in
// ui_.dialogs.
class TimeLineTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    g_TimeLines.Clear();
    g_Settings.DisplayErrors = true;
  }
  void TearDown() override {
    g_TimeLines.Clear();
    LanguageTest::TearDown();
  }
};

// The stream is written field by field in the order ReadTimeLineSection reads it back: two ints, a
// bool, the name, then the time line records. Only the action at time 5 holds code that cannot
// compile.
TEST_F(TimeLineTest, TheSectionLoadsAndErrorsNameTheTimeStep) {
  records::ActionData bad;
  bad.kind = ACTION_CODE;
  bad.executionType = EXECUTE_CODE;
  bad.argumentTexts = {"x = = 1;"};
  records::TimeLineData data;
  data.moments = {{0, {}}, {5, {bad}}};
  CStream s;
  WriteInt(s, 500);
  WriteInt(s, 1);
  WriteBool(s, true);
  WriteString(s, "tl_intro");
  records::WriteTimeLine(s, data);
  s.Seek(0);
  ASSERT_TRUE(ReadTimeLineSection(s));
  EXPECT_EQ(g_TimeLines.Get(0)->Count(), 2);
  // rfind with position 0 checks only the start of the dialog text. The header must name action 1,
  // time step 5 and tl_intro, while the compiler's own message after it may vary.
  EXPECT_FALSE(CompileTimeLines());
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_EQ(ui_.dialogs[0].text.rfind("FATAL ERROR in\r\naction number 1\r\nat time step 5\r\nof time line tl_intro:\r\n\r\n"
                                      "COMPILATION ERROR in code action\r",
                                      0),
            0u)
      << Visible(ui_.dialogs[0].text);
}

// Both codes are added at time 3, so they share one moment and run in order: hits 1, then 2, then
// 20. The reverse order would give 11.
TEST_F(TimeLineTest, CodeAddedToAMomentRuns) {
  int32_t index = NewTimeLine();
  EXPECT_EQ(g_TimeLines.Name(index), "__newtimeline0");
  CTimeLine& t = *g_TimeLines.Get(index);
  ASSERT_TRUE(t.AddCode(3, "hits += 1;"));
  ASSERT_TRUE(t.AddCode(3, "hits *= 10;"));
  Run("hits = 1;");
  // Performs the moment's actions directly with the fixture's self_ and other_, without stepping
  // the time line.
  for (const auto& action : t.Event(t.IndexAt(3))->actions) action->Perform(&self_, &other_);
  EXPECT_TRUE(Matches(Value("return hits;"), Real(20)));
  EXPECT_TRUE(DeleteTimeLine(index));
  EXPECT_FALSE(g_TimeLines.Exists(index));
}

}  // namespace
