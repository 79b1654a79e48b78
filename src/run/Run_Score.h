// The game's top-ten high-score table, kept in the per-user store under
// "\Software\Korvane\Scores\<game id>" as the string values "Rank1" to
// "Rank10", and the settings of the window that shows it.
//
// Every operation reads the table from the store and writes it back whole
// in one transaction, so two runs of the same game never see half a table.
// A store that cannot be used leaves the table reading as empty places.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// -- the stored values ----------------------------------------------------

// One place as the store keeps it: the score's bytes and the name, each
// byte shifted by its position and the game id, written as two letters
// "A" to "P" (high half first). Names keep at most 240 characters.
std::string EncodeScoreEntry(std::string_view name, int32_t score, int32_t gameId);
struct RScoreEntry {
  std::string name;
  int32_t score = 0;
  bool operator==(const RScoreEntry&) const = default;
};
// The place a stored value holds; nothing when the text is not a value
// written by EncodeScoreEntry (odd length, fewer than the 16 score bytes,
// letters outside "A" to "P").
std::optional<RScoreEntry> DecodeScoreEntry(std::string_view text, int32_t gameId);

// -- the table ------------------------------------------------------------

constexpr int kScorePlaces = 10;
using CScoreTable = std::array<RScoreEntry, kScorePlaces>;

// The settings of the table window, with their defaults.
struct CScoreSettings {
  int32_t background = -1;  // a background resource, -1 for the plain colour
  bool border = true;
  int32_t backColor = 15793151;
  int32_t newColor = 255;
  int32_t otherColor = 0;
  std::string fontName = "Times New Roman";
  int32_t fontSize = 12;
  int32_t fontStyle = 0;  // 0 regular, 1 bold, 2 italic, 3 bold italic
  std::string caption = "Top Ten Players";
  std::string nobody = "<nobody>";
  std::string closeText = "press <Escape> to close";
};
extern CScoreSettings g_ScoreSettings;

// The store key of the running game's table.
std::string ScoreKey(int32_t gameId);
// The running game's table; missing and unreadable places are the
// empty-place name with score 0.
CScoreTable LoadScores();
// Writes all ten places at once; false when the store refused.
bool SaveScores(const CScoreTable& table);

// Where a score enters: the first place (0 to 9) whose score is less than
// it, or nothing when none is.
std::optional<int> ScorePlaceFor(const CScoreTable& table, int32_t score);
// Puts (name, score) at its place, moving the places below down and
// dropping the last; the place used, or nothing when the table stays as
// it is.
std::optional<int> InsertScore(CScoreTable& table, std::string_view name, int32_t score);

// The table as text, one line a place ("1. name score"), the new place
// marked with "<"; for the window of a run without a screen.
std::string ScoreTableText(const CScoreTable& table, std::optional<int> newPlace);

// The table window's picture, 360 x 400: the ten places (the new place,
// when there is one, in the new-entry colour with the name typed so far and
// an edit cursor) and the close text, over the background.
class CBitmap32;
CBitmap32 PaintScoreTable(const CScoreTable& table, std::optional<int> newPlace, const std::string& typed);

// The table window: enters `score` as a new place with a name the player
// types, shows the table and stores the typed name when the window closes.
// The game waits until then, and the input is cleared afterwards.
void ShowScoreTable(int32_t score);
