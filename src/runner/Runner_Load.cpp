#include "runner/Runner_Load.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "platform/Platform_File.h"
#include "platform/Platform_UI.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Room_Main.h"
#include "resources/Script_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/TimeLine_Main.h"
#include "runner/Help_Main.h"
#include "runner/Runner_Form.h"
#include "runner/Runner_Format.h"
#include "runner/Runner_Global.h"
#include "runner/Runner_Hooks.h"
#include "runner/Support_File.h"
#include "runner/Support_Record.h"
#include "runner/Support_Stream.h"
#include "runner/Support_Workers.h"

namespace {

// The absolute directory that holds the game file at `path`.
std::string GameDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) return std::string();
  return full.lexically_normal().parent_path().string();
}

bool Fail(CLoadContext& ctx, const char* message) {
  ctx.ui.ShowMessage(message);
  return false;
}

// Inflates the next compressed block straight into a file. A corrupt block
// raises; a file that cannot be written is a Failed result. With `replace`
// false an existing file stays as it is.
platform::CAtomicFileWriter::CommitResult ExtractBlock(CStream& s, const std::string& path, bool replace) {
  std::span<const uint8_t> block = ReadCompressedSpan(s);
  platform::CAtomicFileWriter out;
  bool written = out.Open(path);
  InflateTo(block, [&](const uint8_t* data, size_t n) { written = written && out.Write(data, n); });
  if (!written) return platform::CAtomicFileWriter::CommitResult::Failed;
  return out.Commit(replace);
}

// Container fields 6 and 7: the graphics library of the original platform.
// Our drawing does not need it, so it is only put into the temporary
// directory, under a plain file name, and never loaded or run.
bool WriteLibrary(CStream& s) {
  std::string name = format::SafeLibraryName(ReadStringView(s));
  if (TempDir().empty()) return false;
  std::string path = platform::JoinPath(TempDir(), name);
  if (ExtractBlock(s, path, true) != platform::CAtomicFileWriter::CommitResult::Written) return false;
  g_Container.libraryPath = path;
  return true;
}

bool ReadIncludedFiles(CStream& s, CLoadContext& ctx, bool overwrite, int32_t target) {
  g_Container.extractedFiles.clear();
  const std::string dir = target == 0 && !ctx.checkOnly ? platform::CurrentDirectory() : TempDir();
  for (;;) {
    std::string name = ReadString(s);
    if (name == format::kIncludedFilesEnd) return true;
    if (!format::IsSafeFileName(name)) {
      ctx.ui.ShowMessage("Error: The included file name \"" + name +
                         "\" is not a plain file name; the game may not write outside its folder.");
      return false;
    }
    if (dir.empty()) throw EFileError("no directory for included files");
    std::string path = platform::JoinPath(dir, name);
    if (ExtractBlock(s, path, overwrite) == platform::CAtomicFileWriter::CommitResult::Failed)
      throw EFileError("cannot write " + path);
    g_Container.extractedFiles.push_back(path);
  }
}

// Reads the settings block into `out`, which starts from the defaults;
// false for a wrong version.
bool ReadSettingsInto(CStream& s, CGameSettings& out) {
  out = CGameSettings{};
  if (ReadInt(s) != format::kSettingsVersion) return false;
  CRecordReader reader(s);
  VisitSettings(out, reader);
  return true;
}

struct SectionStep {
  int percent;
  const char* text;
  bool (*read)(CStream&);
};

constexpr SectionStep kSections[] = {
    {5, "Loading sounds", ReadSoundSection},
    {10, "Loading sprites", ReadSpriteSection},
    {23, "Loading backgrounds", ReadBackgroundSection},
    {30, "Loading paths", ReadPathSection},
    {32, "Loading scripts", ReadScriptSection},
    {34, "Loading fonts", ReadFontSection},
    {36, "Loading time lines", ReadTimeLineSection},
    {38, "Loading objects", ReadObjectSection},
    {41, "Loading rooms", ReadRoomSection},
    {45, "Loading help", ReadGameInformation},
    {47, "Loading library init code", ReadLibraryInitSection},
    {49, "Loading room order", ReadRoomOrderSection},
};

bool HeaderFailed(CLoadContext& ctx, format::HeaderStatus status) {
  return Fail(ctx, status == format::HeaderStatus::WrongVersion ? msg::kWrongVersion : msg::kNotValid);
}

// The sections after the settings block.
bool ReadSections(CStream& s, CLoadContext& ctx) {
  ctx.form.Prepare(g_Settings, g_Game.debugMode);
  for (const SectionStep& step : kSections) {
    ctx.form.Progress(step.percent, step.text);
    if (!step.read(s)) return Fail(ctx, msg::kResourceData);
  }
  return true;
}

// The game block read up to the end of its settings block: inflated,
// deciphered, its header and settings read. None of it touches anything
// but this record, so it is done by a helper thread while the main thread
// writes the included files, which come before the block in the file. The
// main thread then takes the outcome where it would have read the block
// itself, and a failure shows there, after the included files, as before.
struct GameBlockAhead {
  CStream block;
  format::GameBlockHeader header;
  format::HeaderStatus status = format::HeaderStatus::NotValid;
  CGameSettings settings;
  bool settingsRead = false;
  // Raised while inflating or reading the header; then nothing else is set.
  std::exception_ptr blockError;
  // Raised while reading the settings, which are left as far as they came.
  std::exception_ptr settingsError;

  void Read(std::span<const uint8_t> compressed) {
    try {
      block.Reset(Inflate(compressed));
      status = format::ReadGameBlockHeader(block, header);
    } catch (...) {
      blockError = std::current_exception();
      return;
    }
    if (status != format::HeaderStatus::Ok) return;
    try {
      settingsRead = ReadSettingsInto(block, settings);
    } catch (...) {
      settingsError = std::current_exception();
    }
  }
};

// Where the game block lies, found by walking over the library and the
// included files without acting on them, and how many compressed bytes
// these hold before it; none when the walk runs out of data (the load
// itself then meets that where it reads it).
struct GameBlockPlace {
  std::span<const uint8_t> block;
  size_t bytesBefore = 0;
};
std::optional<GameBlockPlace> FindGameBlock(const CStream& s) {
  try {
    CStream walk = CStream::Borrow(s.View(), nullptr);
    walk.Seek(s.Position());
    GameBlockPlace place;
    (void)ReadStringView(walk);
    place.bytesBefore += ReadCompressedSpan(walk).size();
    while (ReadStringView(walk) != format::kIncludedFilesEnd) place.bytesBefore += ReadCompressedSpan(walk).size();
    place.block = ReadCompressedSpan(walk);
    return place;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The whole file: where the container sits, the container, then the game
// block, which replaces the file in memory.
bool ReadContainer(CStream s, CLoadContext& ctx) {
  std::optional<size_t> offset = format::LocateContainer(s.View());
  if (!offset) return Fail(ctx, msg::kNotValid);
  s.Seek(*offset);

  format::ContainerHeader container;
  if (format::HeaderStatus status = format::ReadContainerHeader(s, container); status != format::HeaderStatus::Ok)
    return HeaderFailed(ctx, status);
  g_Container.removeIncludedFiles = container.removeIncludedFiles;

  // The game block is read ahead on another core when the main thread has
  // as much to write meanwhile; otherwise the main thread would only wait
  // for a core that may be busy with other programs. Declared before the
  // batch, which ends the job before the record goes.
  GameBlockAhead ahead;
  CWorkBatch batch;
  std::optional<GameBlockPlace> place = FindGameBlock(s);
  const bool readAhead = place && place->bytesBefore >= place->block.size();
  if (readAhead) batch.Add([&ahead, compressed = place->block] { ahead.Read(compressed); });

  if (!WriteLibrary(s)) return Fail(ctx, msg::kLibraryFailed);
  if (!ReadIncludedFiles(s, ctx, container.overwriteIncludedFiles, container.extractTarget)) return false;

  // Without a read ahead the block is read here, and a file that ends
  // early raises here, as the walk met it.
  if (readAhead)
    batch.Wait();
  else
    ahead.Read(ReadCompressedSpan(s));
  s.Reset({});  // the game block takes the file's place in memory
  if (ahead.blockError) std::rethrow_exception(ahead.blockError);
  if (ahead.status != format::HeaderStatus::Ok) return HeaderFailed(ctx, ahead.status);
  g_Game.debugMode = ahead.header.debugMode;
  g_Game.gameId = ahead.header.gameId;
  g_Game.guid = ahead.header.guid;
  g_Settings = std::move(ahead.settings);
  if (ahead.settingsError) std::rethrow_exception(ahead.settingsError);
  if (!ahead.settingsRead) return Fail(ctx, msg::kResourceData);
  return ReadSections(ahead.block, ctx);
}

}  // namespace

bool ReadGameFile(const std::string& path, CLoadContext& ctx) {
  std::shared_ptr<const platform::CFileContent> file = platform::LoadFile(path);
  if (!file) return Fail(ctx, msg::kCannotRead);
  g_Game.directory = GameDirectory(path);
  return ReadContainer(CStream::Borrow(file->Bytes(), file), ctx);
}

bool ReadGameBytes(std::vector<uint8_t> file, CLoadContext& ctx) { return ReadContainer(CStream(std::move(file)), ctx); }

bool ReadGameData(CStream& s, CLoadContext& ctx) {
  if (!ReadSettingsInto(s, g_Settings)) return Fail(ctx, msg::kResourceData);
  return ReadSections(s, ctx);
}
