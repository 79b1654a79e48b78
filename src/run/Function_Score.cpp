#include "run/Function_Score.h"

#include <cmath>

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "functions/Support_Message.h"
#include "graphics/Graphics_Text.h"
#include "run/Run_Global.h"
#include "run/Run_Score.h"

namespace {

// A score argument as the table keeps it: rounded, and held to 32 bits.
int32_t ScoreArg(double v) { return RoundToInt32(v); }

// The font style of the setting functions; other values leave it.
void SetFontStyle(int32_t style) {
  if (style >= 0 && style <= 3) g_ScoreSettings.fontStyle = style;
}

// The place argument 1 to 10 as an index, or nothing.
std::optional<int> Place(const RValue& v) {
  int32_t place = args::Int(v);
  if (place < 1 || place > kScorePlaces) return std::nullopt;
  return place - 1;
}

KV_BUILTIN(F_HighscoreShow) { ShowScoreTable(ScoreArg(a[0].real)); }

// highscore_show_ext(numb, back, border, col1, col2, name, size)
KV_BUILTIN(F_HighscoreShowExt) {
  g_ScoreSettings.background = args::Int(a[1]);
  g_ScoreSettings.border = args::Flag(a[2]);
  g_ScoreSettings.newColor = args::Int(a[3]);
  g_ScoreSettings.otherColor = args::Int(a[4]);
  g_ScoreSettings.fontName = args::Text(a[5]);
  g_ScoreSettings.fontSize = args::Int(a[6]);
  ShowScoreTable(ScoreArg(a[0].real));
}

KV_BUILTIN(F_HighscoreSetBackground) { g_ScoreSettings.background = args::Int(a[0]); }
KV_BUILTIN(F_HighscoreSetBorder) { g_ScoreSettings.border = args::Flag(a[0]); }
KV_BUILTIN(F_HighscoreSetFont) {
  g_ScoreSettings.fontName = args::Text(a[0]);
  g_ScoreSettings.fontSize = args::Int(a[1]);
  SetFontStyle(args::Int(a[2]));
}
KV_BUILTIN(F_HighscoreSetStrings) {
  g_ScoreSettings.caption = args::Text(a[0]);
  g_ScoreSettings.nobody = args::Text(a[1]);
  g_ScoreSettings.closeText = args::Text(a[2]);
}
KV_BUILTIN(F_HighscoreSetColors) {
  g_ScoreSettings.backColor = args::Int(a[0]);
  g_ScoreSettings.newColor = args::Int(a[1]);
  g_ScoreSettings.otherColor = args::Int(a[2]);
}

KV_BUILTIN(F_HighscoreClear) {
  CScoreTable table;
  table.fill({g_ScoreSettings.nobody, 0});
  SaveScores(table);
}

KV_BUILTIN(F_HighscoreAdd) {
  CScoreTable table = LoadScores();
  if (InsertScore(table, args::Text(a[0]), ScoreArg(a[1].real))) SaveScores(table);
}

// Asks for a name only when the score reaches the last place; a score equal
// to it asks but then changes nothing.
KV_BUILTIN(F_HighscoreAddCurrent) {
  const int32_t score = ScoreArg(g_Score);
  if (score < LoadScores()[kScorePlaces - 1].score) return;
  // The name comes from the game's own input box, which clears the input.
  std::string name = AskString("You reached a place in the highscore table.\rPlease provide your name.", "player");
  CScoreTable table = LoadScores();
  if (InsertScore(table, name, score)) SaveScores(table);
}

KV_BUILTIN(F_HighscoreValue) {
  std::optional<int> place = Place(a[0]);
  args::Return(result, place ? LoadScores()[*place].score : 0);
}
KV_BUILTIN(F_HighscoreName) {
  std::optional<int> place = Place(a[0]);
  args::ReturnText(result, place ? LoadScores()[*place].name : g_ScoreSettings.nobody);
}

// draw_highscore(x1, y1, x2, y2): the names at the left edge and the scores
// ending at the right edge, ten rows evenly spread from y1 to y2, in the
// current font, colour and alignment.
KV_BUILTIN(F_DrawHighscore) {
  const int64_t x = RoundToInt(a[0].real);
  const int64_t w = RoundToInt(a[2].real - a[0].real);
  const int64_t h = RoundToInt((a[3].real - a[1].real) / 10);
  const int64_t top = RoundToInt(a[1].real);
  const CScoreTable table = LoadScores();
  for (int i = 0; i < kScorePlaces; ++i) {
    RTextFrame frame;
    frame.y = static_cast<double>(top + i * h);
    frame.x = static_cast<double>(x);
    DrawText(table[i].name, frame);
    const std::string score = std::to_string(table[i].score);
    frame.x = static_cast<double>(x + w - StringWidth(score));
    DrawText(score, frame);
  }
}

}  // namespace

void RegisterScoreFunctions() {
  RegisterFunction("highscore_show", F_HighscoreShow, 1);
  RegisterFunction("highscore_show_ext", F_HighscoreShowExt, 7);
  RegisterFunction("highscore_set_background", F_HighscoreSetBackground, 1);
  RegisterFunction("highscore_set_border", F_HighscoreSetBorder, 1);
  RegisterFunction("highscore_set_font", F_HighscoreSetFont, 3);
  RegisterFunction("highscore_set_strings", F_HighscoreSetStrings, 3);
  RegisterFunction("highscore_set_colors", F_HighscoreSetColors, 3);
  RegisterFunction("highscore_clear", F_HighscoreClear, 0);
  RegisterFunction("highscore_add", F_HighscoreAdd, 2);
  RegisterFunction("highscore_add_current", F_HighscoreAddCurrent, 0);
  RegisterFunction("highscore_value", F_HighscoreValue, 1);
  RegisterFunction("highscore_name", F_HighscoreName, 1);
  RegisterFunction("draw_highscore", F_DrawHighscore, 4);
}
