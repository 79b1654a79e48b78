/*
 * Reads, writes and shows the per-user top-ten table. Each place is turned into a letter string by
 * EncodeScoreEntry and back by DecodeScoreEntry. LoadScores and SaveScores move the whole table
 * between those strings and the user store, and InsertScore places a new score. ShowScoreTable
 * joins these: it loads the table, inserts the score with an empty name, paints it with
 * PaintScoreTable or asks for the name as text when no window opens, then saves the table with the
 * typed name.
 */
#include "run/Run_Score.h"

#include <algorithm>
#include <vector>

#include "graphics/Graphics_Canvas.h"
#include "platform/Platform_Store.h"
#include "platform/Platform_System.h"
#include "platform/Platform_UI.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "run/Input_State.h"
#include "runner/Runner_Global.h"

CScoreSettings g_ScoreSettings;

namespace {

// The fixed score field at the front of every entry; names start after it.
constexpr size_t kScoreBytes = 16;
constexpr size_t kMaxNameLength = 240;

// The shift of the byte at `position` (counting from 1).
uint8_t Shift(size_t position, int32_t gameId) {
  // Positions count from 1, so with game id 5 the first byte shifts by 6; a negative sum such as
  // position 1 with id -3 gives -2, which becomes 254.
  int64_t s = (static_cast<int64_t>(position) + gameId) % 256;
  return static_cast<uint8_t>(s < 0 ? s + 256 : s);
}

std::string RankName(int place) { return "Rank" + std::to_string(place + 1); }

}  // namespace

std::string EncodeScoreEntry(std::string_view name, int32_t score, int32_t gameId) {
  std::vector<uint8_t> bytes;
  // The score least significant byte first; a negative score carries its
  // sign into the upper bytes, and decoding reads the first four.
  for (size_t i = 0; i < kScoreBytes; ++i)
    bytes.push_back(static_cast<uint8_t>(static_cast<int64_t>(score) >> std::min<size_t>(8 * i, 63)));
  for (char c : name.substr(0, kMaxNameLength)) bytes.push_back(static_cast<uint8_t>(c));
  std::string text;
  text.reserve(2 * bytes.size());
  for (size_t k = 0; k < bytes.size(); ++k) {
    // The addition wraps modulo 256 through the cast. A zero byte at position 1 with game id 5
    // becomes 6 and is written as "AG".
    uint8_t b = static_cast<uint8_t>(bytes[k] + Shift(k + 1, gameId));
    text += static_cast<char>('A' + b / 16);
    text += static_cast<char>('A' + b % 16);
  }
  return text;
}

std::optional<RScoreEntry> DecodeScoreEntry(std::string_view text, int32_t gameId) {
  // Sixteen score bytes need at least 32 letters; exactly 32 decodes to an empty name.
  if (text.size() % 2 != 0 || text.size() < 2 * kScoreBytes) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = text[i] - 'A', low = text[i + 1] - 'A';
    if (high < 0 || high > 15 || low < 0 || low > 15) return std::nullopt;
    // Subtracting the shift wraps back through the uint8_t cast, undoing the encoding's addition.
    bytes.push_back(static_cast<uint8_t>(high * 16 + low - Shift(i / 2 + 1, gameId)));
  }
  RScoreEntry e;
  uint32_t score = 0;
  // Only bytes 0 to 3 form the score, highest first into the accumulator; the sign-fill bytes 4 to
  // 15 are read past and ignored.
  for (int i = 3; i >= 0; --i) score = (score << 8) | bytes[static_cast<size_t>(i)];
  e.score = static_cast<int32_t>(score);
  e.name.assign(bytes.begin() + kScoreBytes, bytes.end());
  return e;
}

std::string ScoreKey(int32_t gameId) { return "\\Software\\Korvane\\Scores\\" + std::to_string(gameId); }

CScoreTable LoadScores() {
  CScoreTable table;
  platform::IUserStore& store = platform::UserStore();
  const std::string key = ScoreKey(g_Game.gameId);
  for (int i = 0; i < kScorePlaces; ++i) {
    // The default is set before the read, so a missing, non-string or undecodable value leaves
    // this place as the empty-place name with score 0.
    table[i] = {g_ScoreSettings.nobody, 0};
    std::optional<platform::StoreValue> v = store.Read(key, RankName(i));
    if (!v || v->kind != platform::StoreKind::String) continue;
    if (std::optional<RScoreEntry> e = DecodeScoreEntry(v->text, g_Game.gameId)) table[i] = *e;
  }
  return table;
}

bool SaveScores(const CScoreTable& table) {
  std::vector<platform::StoreEntry> entries;
  for (int i = 0; i < kScorePlaces; ++i)
    entries.push_back({RankName(i), platform::StoreValue::String(
                                        EncodeScoreEntry(table[i].name, table[i].score, g_Game.gameId))});
  // All ten ranks go in a single Write call.
  return platform::UserStore().Write(ScoreKey(g_Game.gameId), entries);
}

std::optional<int> ScorePlaceFor(const CScoreTable& table, int32_t score) {
  for (int i = 0; i < kScorePlaces; ++i)
    if (table[i].score < score) return i;
  return std::nullopt;
}

std::optional<int> InsertScore(CScoreTable& table, std::string_view name, int32_t score) {
  std::optional<int> place = ScorePlaceFor(table, score);
  if (!place) return std::nullopt;
  // Copies from the bottom up so each place is read before it is overwritten; the old last place
  // is lost.
  for (int i = kScorePlaces - 1; i > *place; --i) table[i] = table[i - 1];
  table[*place] = {std::string(name), score};
  return place;
}

std::string ScoreTableText(const CScoreTable& table, std::optional<int> newPlace) {
  std::string text;
  for (int i = 0; i < kScorePlaces; ++i) {
    text += std::to_string(i + 1) + ". " + table[i].name + " " + std::to_string(table[i].score);
    // An empty newPlace never equals i, so no line is marked.
    if (newPlace == i) text += " <";
    text += '\n';
  }
  return text;
}

namespace {

constexpr int32_t kTableWidth = 360, kTableHeight = 400;

// Text in a box of the window, centred vertically, at the left edge or
// ending at the right one.
void BoxText(CBitmap32& canvas, const CFont& font, RCanvasRect box, const std::string& text, uint32_t pixel,
             bool right) {
  const int64_t width = font.StringWidth(text);
  // Right alignment puts the text's end at the box's right edge; the text is clipped to the box.
  const int32_t x = right ? static_cast<int32_t>(box.x + box.w - width) : box.x;
  CanvasText(canvas, font, x, box.y + (box.h - font.LineHeight()) / 2, text, pixel, box);
}

// Characters the player may type into a name.
std::string Printable(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return name;
}

}  // namespace

CBitmap32 PaintScoreTable(const CScoreTable& table, std::optional<int> newPlace, const std::string& typed) {
  const CScoreSettings& set = g_ScoreSettings;
  CBitmap32 canvas(kTableWidth, kTableHeight);
  const RCanvasRect all{0, 0, kTableWidth, kTableHeight};
  CanvasFill(canvas, all, CanvasColor(set.backColor));
  if (const CBackground* back = g_Backgrounds.Get(set.background))
    CanvasPicture(canvas, all, back->ImageAsBitmap(), false);
  // Bit 1 of fontStyle selects bold and bit 2 italic; the size is kept at least 1.
  const std::unique_ptr<CFont> font = MakeRenderedFont(set.fontName, std::max(set.fontSize, 1), (set.fontStyle & 1) != 0,
                                                       (set.fontStyle & 2) != 0, 32, 255, false);
  for (int i = 0; i < kScorePlaces; ++i) {
    // Rows are 32 pixels apart from y 48, so the tenth row starts at 336, above the close text at
    // 376.
    const int32_t y = 48 + 32 * i;
    const bool fresh = newPlace == i;
    const uint32_t pixel = CanvasColor(fresh ? set.newColor : set.otherColor);
    // The new place shows the typed text with a "|" cursor; its score column still comes from the
    // table.
    const std::string& name = fresh ? typed + "|" : table[static_cast<size_t>(i)].name;
    BoxText(canvas, *font, {8, y, 34, 25}, std::to_string(i + 1) + ".", pixel, true);
    BoxText(canvas, *font, {48, y, 210, 25}, name, pixel, false);
    BoxText(canvas, *font, {264, y, 74, 25}, std::to_string(table[static_cast<size_t>(i)].score), pixel, true);
  }
  const std::unique_ptr<CFont> small = MakeRenderedFont("MS Sans Serif", 8, false, false, 32, 255, false);
  CanvasText(canvas, *small, 112, 376, set.closeText, CanvasColor(set.otherColor), all);
  return canvas;
}

void ShowScoreTable(int32_t score) {
  CScoreTable table = LoadScores();
  // The empty name is a placeholder that the typed name replaces before saving.
  std::optional<int> place = InsertScore(table, "", score);
  platform::IPlatformUI& ui = platform::UI();
  platform::SplashStyle style = platform::CentredStyle(ui, kTableWidth, kTableHeight);
  style.busyCursor = false;
  style.topmost = true;
  style.captioned = g_ScoreSettings.border;
  style.caption = g_ScoreSettings.caption;
  std::string name;
  if (std::unique_ptr<platform::ISplashWindow> window = ui.OpenSplashWindow(style)) {
    CBitmap32 picture = PaintScoreTable(table, place, name);
    window->Present({picture.Width(), picture.Height(), picture.Pixels()});
    // The loop also ends on an interrupt signal; a 100 ms wait with no event only polls again.
    for (bool open = true; open && platform::InterruptSignal() == 0;) {
      platform::WindowEvent e;
      if (!window->WaitEvent(e, 100)) continue;
      const std::string before = name;
      if (e.kind == platform::WindowEvent::Kind::CloseRequest ||
          (e.kind == platform::WindowEvent::Kind::KeyDown && (e.key == 27 || e.key == 13))) {
        open = false;
      } else if (place && e.kind == platform::WindowEvent::Kind::Char) {
        if (e.ch == 8) {
          if (!name.empty()) name.pop_back();
        } else if (e.ch >= 32) {
          name += static_cast<char>(e.ch);
        }
      }
      // Repaints only when the name changed, and not on the event that closed the window.
      if (open && name != before) {
        picture = PaintScoreTable(table, place, name);
        window->Present({picture.Width(), picture.Height(), picture.Pixels()});
      }
    }
  } else {
    // Without a screen the table is printed and the name is the next
    // answer; closing without typing leaves it empty.
    const std::string text = g_ScoreSettings.caption + "\n" + ScoreTableText(table, place) + g_ScoreSettings.closeText;
    if (place) name = Printable(ui.AskText(text).value_or(""));
    else ui.ShowMessage(text);
  }
  // The table is saved only when the score entered it, whichever way the name was obtained.
  if (place) {
    table[*place].name = name;
    SaveScores(table);
  }
  ClearInputState();
}
