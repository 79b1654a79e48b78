/*
 * Holds the state of the game's files and carries out the language's binary file, text file, file
 * system, file name and INI functions on it. A single FileState, g_Files, keeps 32 binary and 32
 * text slots addressed by handles 1 to 32, the implicit text file of the functions without a
 * handle, the list of a file search and the open INI file. Each builtin resolves the game's name
 * through the platform, checks the slot or its state, calls the file class and reports any failure
 * as a run-time error. In secure mode, names containing a directory are refused for writing,
 * appending, deleting, renaming, copying and creating directories. CloseGameFiles resets all of
 * it, and RegisterFileFunctions enters each function with its argument count.
 */
#include "functions/Function_File.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "code/Variable_BuiltIn.h"
#include "functions/Function_String.h"
#include "functions/Support_FileName.h"
#include "functions/Support_Ini.h"
#include "functions/Support_TextFile.h"
#include "platform/Platform_File.h"

namespace {

using args::Int;
using args::Text;

// Handles run from 1 to kSlots for binary and text files alike. FreeSlot returns 0 when no slot is
// free, so 0 never names an open file.
constexpr int32_t kSlots = 32;
// The writeln functions write this pair, so every line ends with CR LF whatever the platform.
constexpr const char* kLineEnd = "\r\n";

// Every file error in this file is shown through this one call with the same false flag, and the
// builtin then returns or carries on.
void Error(const std::string& message) { ShowRuntimeError(message, false); }

// A name with a directory in it; secure mode keeps such names away from
// the operations that could harm the machine.
bool HasPath(std::string_view name) { return name.find_first_of("\\/") != std::string_view::npos; }
// Outside secure mode nothing is refused. In secure mode a bare name such as "save.txt" passes,
// while "../save.txt" or "dir\save.txt" is refused.
bool RefusedInSecureMode(std::string_view name) { return g_SecureMode && HasPath(name); }

// The secure-mode checks look at the name as the game gave it. Only after those checks is the name
// resolved to a platform path.
std::string Resolve(const RValue& name) { return platform::ResolveGamePath(Text(name)); }

// --- The state of the game's files -----------------------------------------

enum TextState { kClosed = 0, kReading = 1, kWriting = 2 };

// state decides which helpers accept the slot. kClosed also marks the slot as free for the open
// functions.
struct TextSlot {
  TextState state = kClosed;
  CTextFile file;
};

// used is set before Open is tried. A slot whose open failed therefore stays taken until
// file_bin_close or CloseGameFiles frees it.
struct BinarySlot {
  bool used = false;
  CBinaryFile file;
};

// All file state of the running game is kept in one object, so CloseGameFiles can reset it in one
// place.
struct FileState {
  std::array<BinarySlot, kSlots + 1> binary;  // [0] unused: handles start at 1
  // The text slots have the same layout as the binary ones, and index 0 is never handed out.
  std::array<TextSlot, kSlots + 1> text;
  TextSlot current;  // the implicit file of the functions without a handle
  bool searching = false;
  // found holds every name from the last file_find_first. nextFound is the index of the name that
  // file_find_next returns next.
  std::vector<std::string> found;
  size_t nextFound = 0;
  bool iniOpen = false;
  // iniTooLarge is set when the file on disk exceeds kMaxIniFile. The INI then counts as open but
  // stays empty, and every write is refused.
  bool iniTooLarge = false;
  std::string iniName;  // as the game gave it
  // iniPath is the resolved path that ChangeIni writes back to, while iniName is used only in
  // messages.
  std::string iniPath;
  // This holds the parsed contents. ChangeIni compares its Text() before and after a change to
  // decide whether to write the file.
  CIniFile ini;
};
FileState g_Files;

// Returns null for a handle outside 1..kSlots or for a free slot. For example, 0, 33 or an already
// closed handle all give null.
BinarySlot* UsedBinary(const RValue& handle) {
  const int32_t h = Int(handle);
  if (h < 1 || h > kSlots || !g_Files.binary[static_cast<size_t>(h)].used) return nullptr;
  return &g_Files.binary[static_cast<size_t>(h)];
}

// Returns the lowest free handle. When all 32 slots are in use, it shows the maximum-exceeded
// error and returns 0.
template <class Slot, class IsFree>
int32_t FreeSlot(std::array<Slot, kSlots + 1>& slots, IsFree isFree) {
  for (int32_t h = 1; h <= kSlots; ++h)
    if (isFree(slots[static_cast<size_t>(h)])) return h;
  Error("Cannot open another file (maximum exceeded).");
  return 0;
}

// --- Binary files -------------------------------------------------------------

KV_BUILTIN(F_BinOpen) {
  const int32_t h = FreeSlot(g_Files.binary, [](const BinarySlot& s) { return !s.used; });
  if (h == 0) return;
  BinarySlot& slot = g_Files.binary[static_cast<size_t>(h)];
  // The slot is taken and its handle returned even when Open fails, so the game must still close
  // that handle.
  slot.used = true;
  const int32_t mode = Int(a[1]);
  // Modes 0 and 1 pass through unchanged, and every other mode becomes 2; for example, 5 or -1
  // opens as mode 2.
  if (!slot.file.Open(Resolve(a[0]), mode == 0 || mode == 1 ? mode : 2)) Error("Error opening binary file.");
  args::Return(result, h);
}

KV_BUILTIN(F_BinRewrite) {
  BinarySlot* slot = UsedBinary(a[0]);
  if (!slot) return Error("Trying to rewrite unopened file.");
  if (!slot->file.Rewrite()) Error("Error rewriting file.");
}

// The slot is freed even when Close reports an error, so a handle can never stay stuck.
KV_BUILTIN(F_BinClose) {
  BinarySlot* slot = UsedBinary(a[0]);
  if (!slot) return Error("Trying to close unopened file.");
  if (!slot->file.Close()) Error("Error closing file.");
  slot->used = false;
}

KV_BUILTIN(F_BinSize) {
  BinarySlot* slot = UsedBinary(a[0]);
  if (!slot) return Error("File is not opened.");
  std::optional<int64_t> size = slot->file.Size();
  if (!size) return Error("Error retrieving file size.");
  args::Return(result, static_cast<double>(*size));
}

KV_BUILTIN(F_BinPosition) {
  BinarySlot* slot = UsedBinary(a[0]);
  if (!slot) return Error("File is not opened.");
  std::optional<int64_t> pos = slot->file.Position();
  if (!pos) return Error("Error retrieving file size.");
  args::Return(result, static_cast<double>(*pos));
}

KV_BUILTIN(F_BinSeek) {
  BinarySlot* slot = UsedBinary(a[0]);
  if (!slot) return Error("File is not opened.");
  if (!slot->file.Seek(args::Int64(a[1]))) Error("Error seeking.");
}

KV_BUILTIN(F_BinReadByte) {
  BinarySlot* slot = UsedBinary(a[0]);
  if (!slot) return Error("File is not opened.");
  std::optional<uint8_t> b = slot->file.ReadByte();
  if (!b) return Error("Error reading byte.");
  args::Return(result, *b);
}

KV_BUILTIN(F_BinWriteByte) {
  BinarySlot* slot = UsedBinary(a[0]);
  if (!slot) return Error("File is not opened.");
  const int64_t v = args::Int64(a[1]);
  // The value is wrapped into 0..255 with a non-negative remainder. For example, 300 writes 44 and
  // -1 writes 255.
  if (!slot->file.WriteByte(static_cast<uint8_t>(((v % 256) + 256) % 256))) Error("Error writing byte.");
}

// --- Text files, with a handle or the implicit one --------------------------------

// Opens `slot` in `mode`; the messages for a failure.
struct OpenKind {
  CTextFile::Mode mode;
  TextState state;
  const char* refusal;  // secure mode, followed by the name
  const char* failure;
};
// Both writing kinds use kWriting, so a file opened for appending accepts the same write functions
// as one opened for writing.
constexpr OpenKind kOpenWrite{CTextFile::Mode::Write, kWriting, "In secure mode you cannot write file ",
                              "Error opening file for writing."};
constexpr OpenKind kOpenAppend{CTextFile::Mode::Append, kWriting, "In secure mode you cannot append to file ",
                               "Error opening file for appending."};

// A leading space comes before each real, so two reals written in a row stay apart in the text.
std::string RealText(double x) { return " " + FormatReal(x, 4, 10); }

KV_BUILTIN(F_TextOpenRead) {
  const int32_t h = FreeSlot(g_Files.text, [](const TextSlot& s) { return s.state == kClosed; });
  if (h == 0) return;
  const std::string path = Resolve(a[0]);
  // A missing file returns before any slot is marked. No handle is taken, and the result stays as
  // the caller left it.
  if (!platform::FileExists(path)) return;
  TextSlot& slot = g_Files.text[static_cast<size_t>(h)];
  slot.state = kReading;
  // Unlike the missing-file case, a failed Open still leaves the slot in kReading and returns its
  // handle.
  if (!slot.file.Open(path, CTextFile::Mode::Read)) Error("Error opening file for reading.");
  args::Return(result, h);
}

template <const OpenKind& kind>
KV_BUILTIN(F_TextOpenForWriting) {
  const std::string name = Text(a[0]);
  // Secure mode is checked before a slot is searched, so a refused name takes no handle.
  if (RefusedInSecureMode(name)) return Error(kind.refusal + name);
  const int32_t h = FreeSlot(g_Files.text, [](const TextSlot& s) { return s.state == kClosed; });
  if (h == 0) return;
  TextSlot& slot = g_Files.text[static_cast<size_t>(h)];
  slot.state = kind.state;
  if (!slot.file.Open(platform::ResolveGamePath(name), kind.mode)) Error(kind.failure);
  args::Return(result, h);
}

KV_BUILTIN(F_TextClose) {
  const int32_t h = Int(a[0]);
  // Handles out of range or already closed are refused before the slot is indexed.
  if (h < 1 || h > kSlots || g_Files.text[static_cast<size_t>(h)].state == kClosed)
    return Error("Trying to close unexisting text file.");
  TextSlot& slot = g_Files.text[static_cast<size_t>(h)];
  if (!slot.file.Close()) Error("Error closing file.");
  // The slot is marked closed even when Close failed.
  slot.state = kClosed;
}

// The reading and writing functions of both kinds share their work; the
// implicit file has messages of its own.
struct Messages {
  // notReading or notWriting is shown when the slot is null or in the wrong state. readReal is
  // shown when ReadReal yields nothing.
  const char* notReading;
  const char* notWriting;
  const char* readReal;
};
constexpr Messages kHandleMessages{"File is not opened for reading.", "File is not opened for reading.",
                                   "Error reading real."};
constexpr Messages kCurrentMessages{"File not opened for reading.", "File not opened for writing.",
                                    "Error reading read."};

void ReadString(TextSlot* slot, const Messages& m, RValue& result) {
  // The result is set to empty text first, so every failure path returns "" instead of the
  // caller's default value.
  args::ReturnText(result, "");
  if (!slot || slot->state != kReading) return Error(m.notReading);
  std::optional<std::string> text = slot->file.ReadString();
  if (!text) return Error("Error reading string.");
  args::ReturnText(result, *text);
}
void ReadReal(TextSlot* slot, const Messages& m, RValue& result) {
  // On any failure here the result is left as the caller set it.
  if (!slot || slot->state != kReading) return Error(m.notReading);
  std::optional<double> x = slot->file.ReadReal();
  if (!x) return Error(m.readReal);
  args::Return(result, *x);
}
void ReadLine(TextSlot* slot, const Messages& m) {
  if (!slot || slot->state != kReading) return Error(m.notReading);
  if (!slot->file.ReadLine()) Error("Error reading line.");
}
void AtEnd(TextSlot* slot, RValue& result) {
  if (!slot || slot->state != kReading) {
    // Both kinds say it this way. The end is reported so that a loop
    // reading up to it does not run for ever.
    Error("File is not opened for reading.");
    return args::Return(result, 1);
  }
  args::ReturnFlag(result, slot->file.AtEnd());
}
void Write(TextSlot* slot, const Messages& m, std::string_view text) {
  // Only a slot in kWriting accepts text. A reading, closed or null slot shows notWriting.
  if (!slot || slot->state != kWriting) return Error(m.notWriting);
  slot->file.Write(text);
}

// The slot is returned without checking its state, because the helpers test state. A closed slot
// in range and a null slot for 0 or 33 both end in the not-opened message.
TextSlot* Handle(const RValue& h) {
  const int32_t i = Int(h);
  return i >= 1 && i <= kSlots ? &g_Files.text[static_cast<size_t>(i)] : nullptr;
}

KV_BUILTIN(F_TextReadString) { ReadString(Handle(a[0]), kHandleMessages, result); }
KV_BUILTIN(F_TextReadReal) { ReadReal(Handle(a[0]), kHandleMessages, result); }
KV_BUILTIN(F_TextReadLn) { ReadLine(Handle(a[0]), kHandleMessages); }
KV_BUILTIN(F_TextEof) { AtEnd(Handle(a[0]), result); }
KV_BUILTIN(F_TextWriteString) { Write(Handle(a[0]), kHandleMessages, Text(a[1])); }
KV_BUILTIN(F_TextWriteReal) { Write(Handle(a[0]), kHandleMessages, RealText(args::Real(a[1]))); }
KV_BUILTIN(F_TextWriteLn) { Write(Handle(a[0]), kHandleMessages, kLineEnd); }

// Does nothing when no implicit file is open. Otherwise the file is marked closed even when Close
// fails.
void CloseCurrent() {
  TextSlot& c = g_Files.current;
  if (c.state == kClosed) return;
  if (!c.file.Close()) Error("Error closing file.");
  c.state = kClosed;
}

KV_BUILTIN(F_OpenRead) {
  // The current file is closed before the name is checked. Calling file_open_read on a missing
  // file therefore leaves no implicit file open.
  CloseCurrent();
  const std::string path = Resolve(a[0]);
  if (!platform::FileExists(path)) return;
  if (!g_Files.current.file.Open(path, CTextFile::Mode::Read)) return Error("Error opening file for reading.");
  // The state is set only after a successful Open, unlike the handle functions. A failed open
  // leaves the implicit file closed.
  g_Files.current.state = kReading;
}

template <const OpenKind& kind>
KV_BUILTIN(F_OpenForWriting) {
  const std::string name = Text(a[0]);
  // A refusal returns before CloseCurrent, so the implicit file already open stays open.
  if (RefusedInSecureMode(name)) return Error(kind.refusal + name);
  CloseCurrent();
  if (!g_Files.current.file.Open(platform::ResolveGamePath(name), kind.mode)) return Error(kind.failure);
  g_Files.current.state = kind.state;
}

KV_BUILTIN(F_Close) { CloseCurrent(); }
KV_BUILTIN(F_ReadString) { ReadString(&g_Files.current, kCurrentMessages, result); }
KV_BUILTIN(F_ReadReal) { ReadReal(&g_Files.current, kCurrentMessages, result); }
KV_BUILTIN(F_ReadLn) { ReadLine(&g_Files.current, kCurrentMessages); }
KV_BUILTIN(F_Eof) { AtEnd(&g_Files.current, result); }
KV_BUILTIN(F_WriteString) { Write(&g_Files.current, kCurrentMessages, Text(a[0])); }
KV_BUILTIN(F_WriteReal) { Write(&g_Files.current, kCurrentMessages, RealText(args::Real(a[0]))); }
KV_BUILTIN(F_WriteLn) { Write(&g_Files.current, kCurrentMessages, kLineEnd); }

// --- Files and directories --------------------------------------------------------

KV_BUILTIN(F_FileExists) { args::ReturnFlag(result, platform::FileExists(Resolve(a[0]))); }
KV_BUILTIN(F_DirectoryExists) { args::ReturnFlag(result, platform::DirectoryExists(Resolve(a[0]))); }

KV_BUILTIN(F_FileDelete) {
  const std::string name = Text(a[0]);
  if (RefusedInSecureMode(name)) return Error("In Secure mode you cannot delete file " + name);
  const std::string path = platform::ResolveGamePath(name);
  // A missing file is skipped silently, and the result of RemoveFile is not checked.
  if (platform::FileExists(path)) platform::RemoveFile(path);
}

KV_BUILTIN(F_FileRename) {
  const std::string from = Text(a[0]), to = Text(a[1]);
  if (g_SecureMode && (HasPath(from) || HasPath(to)))
    return Error("In Secure mode you cannot rename file " + from + " into " + to);
  const std::string source = platform::ResolveGamePath(from);
  std::string target = platform::ResolveGamePath(to);
  // A new name that differs only in case finds the file itself: it is
  // given the new spelling.
  if (target == source) {
    // The target is rebuilt from the new name itself. "Save.txt" becomes just "Save.txt" with no
    // directory, and with a directory only the directory part is resolved while the name keeps its
    // new spelling.
    const std::string dir = FileNamePath(to);
    target = dir.empty() ? FileNameName(to) : platform::JoinPath(platform::ResolveGamePath(dir), FileNameName(to));
  }
  platform::RenameNoReplace(source, target);
}

KV_BUILTIN(F_FileCopy) {
  const std::string from = Text(a[0]), to = Text(a[1]);
  if (g_SecureMode && (HasPath(from) || HasPath(to)))
    return Error("In Secure mode you cannot copy file " + from + " to " + to);
  const std::string source = platform::ResolveGamePath(from);
  // The copy is skipped silently when the source is missing.
  if (platform::FileExists(source)) platform::CopyFileAtomic(source, platform::ResolveGamePath(to));
}

KV_BUILTIN(F_DirectoryCreate) {
  const std::string name = Text(a[0]);
  if (RefusedInSecureMode(name)) return Error("In Secure mode you cannot create directory " + name);
  platform::MakeDirectories(platform::ResolveGamePath(name));
}

KV_BUILTIN(F_FindFirst) {
  g_Files.found = FindFiles(Text(a[0]), Int(a[1]));
  g_Files.nextFound = 0;
  g_Files.searching = !g_Files.found.empty();
  // Every match is gathered up front, the first is returned at once and nextFound moves to 1. With
  // three matches, file_find_next then returns indexes 1 and 2, then empty text.
  if (g_Files.searching) args::ReturnText(result, g_Files.found[g_Files.nextFound++]);
  else args::ReturnText(result, "");
}

KV_BUILTIN(F_FindNext) {
  // Returns empty text when no search is running or after the last name, so a loop can stop at "".
  if (!g_Files.searching || g_Files.nextFound >= g_Files.found.size()) return args::ReturnText(result, "");
  args::ReturnText(result, g_Files.found[g_Files.nextFound++]);
}

KV_BUILTIN(F_FindClose) {
  // Clearing the list together with the flag keeps a later file_find_next returning "" until the
  // next file_find_first.
  g_Files.searching = false;
  g_Files.found.clear();
  g_Files.nextFound = 0;
}

KV_BUILTIN(F_FileAttributes) {
  const int32_t attr = FileAttributes(Resolve(a[0]));
  // A negative attribute value gives -1. Otherwise the result is 1 when any bit of the mask is
  // set; attributes 0x21 give 1 with mask 0x01 and 0 with mask 0x10.
  args::Return(result, attr < 0 ? -1 : (attr & Int(a[1])) != 0 ? 1 : 0);
}

// --- File names ---------------------------------------------------------------------

template <std::string (*part)(std::string_view)>
KV_BUILTIN(F_FileNamePart) {
  // There is one template instance per name part, and each registration below picks the part
  // function it uses.
  args::ReturnText(result, part(Text(a[0])));
}
KV_BUILTIN(F_FileNameChangeExt) { args::ReturnText(result, FileNameChangeExt(Text(a[0]), Text(a[1]))); }

// --- INI files ------------------------------------------------------------------------

bool IniReadable() {
  // The error is reported here, so callers only need to return when the result is false.
  if (!g_Files.iniOpen) Error("Trying to read from undefined INI file");
  return g_Files.iniOpen;
}

// Runs `change` on the open INI file and writes the file back when its
// text changed; `undefined` is the message without an open file.
template <class Change>
void ChangeIni(const char* undefined, Change change) {
  if (!g_Files.iniOpen) return Error(undefined);
  // The parse of a file this large was skipped and is empty. Without this check, a write would
  // replace the large file with the text of that empty parse.
  if (g_Files.iniTooLarge) return Error("Unable to write to " + g_Files.iniName);
  const std::string before = g_Files.ini.Text();
  change(g_Files.ini);
  const std::string after = g_Files.ini.Text();
  // A change that alters nothing writes nothing. For example, deleting a key that is not there
  // leaves the file untouched.
  if (after == before) return;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(after.data()), after.size());
  // Only the Written result of the atomic write counts as success; every other commit result shows
  // the error.
  if (platform::WriteFileAtomic(g_Files.iniPath, bytes) != platform::CAtomicFileWriter::CommitResult::Written)
    Error("Unable to write to " + g_Files.iniName);
}

void CloseIni() {
  g_Files.iniOpen = false;
  g_Files.iniTooLarge = false;
  // The parsed contents are reset too, so the next ini_open starts empty. iniName and iniPath are
  // kept until they are overwritten.
  g_Files.ini = CIniFile();
}

KV_BUILTIN(F_IniOpen) {
  const std::string name = Text(a[0]);
  // A name with a directory is refused in every mode, not only in secure mode, and the INI file
  // already open stays open.
  if (HasPath(name)) return Error("INI files must be located in the same directory as the program");
  CloseIni();
  // The INI counts as open even when the file does not exist. Reads then return their defaults,
  // and the first write that changes the text creates the file.
  g_Files.iniOpen = true;
  g_Files.iniName = name;
  g_Files.iniPath = platform::ResolveGamePath(name);
  const std::optional<platform::FileStatus> status = platform::StatPath(g_Files.iniPath);
  // Only a file whose size is known to exceed kMaxIniFile is kept unread. A missing or non-regular
  // path simply leaves the contents empty.
  if (status && status->size > kMaxIniFile) {
    g_Files.iniTooLarge = true;
    return;
  }
  std::vector<uint8_t> bytes;
  if (status && status->isRegular && platform::ReadWholeFile(g_Files.iniPath, bytes))
    g_Files.ini.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

KV_BUILTIN(F_IniClose) { CloseIni(); }

KV_BUILTIN(F_IniReadString) {
  args::ReturnText(result, "");
  if (!IniReadable()) return;
  std::optional<std::string> value = g_Files.ini.Read(Text(a[0]), Text(a[1]));
  // When the key is missing, the third argument is returned exactly as the game gave it.
  args::ReturnText(result, value ? *value : Text(a[2]));
}

KV_BUILTIN(F_IniReadReal) {
  if (!IniReadable()) return;
  std::optional<std::string> value = g_Files.ini.Read(Text(a[0]), Text(a[1]));
  // A missing key sends the default real through IniRealText and back through IniNumber. The
  // default is therefore read the same way as a stored value.
  args::Return(result, IniNumber(value ? *value : IniRealText(args::Real(a[2]))));
}

KV_BUILTIN(F_IniWriteString) {
  ChangeIni("Trying to write to undefined INI file",
            [&](CIniFile& ini) { ini.Write(Text(a[0]), Text(a[1]), Text(a[2])); });
}

KV_BUILTIN(F_IniWriteReal) {
  ChangeIni("Trying to write to undefined INI file",
            [&](CIniFile& ini) { ini.Write(Text(a[0]), Text(a[1]), IniRealText(args::Real(a[2]))); });
}

KV_BUILTIN(F_IniKeyExists) {
  // When no INI file is open, the result is left untouched after the error.
  if (IniReadable()) args::ReturnFlag(result, g_Files.ini.KeyExists(Text(a[0]), Text(a[1])));
}

KV_BUILTIN(F_IniSectionExists) {
  if (IniReadable()) args::ReturnFlag(result, g_Files.ini.SectionExists(Text(a[0])));
}

KV_BUILTIN(F_IniKeyDelete) {
  ChangeIni("Trying to change undefined INI file", [&](CIniFile& ini) { ini.DeleteKey(Text(a[0]), Text(a[1])); });
}

KV_BUILTIN(F_IniSectionDelete) {
  ChangeIni("Trying to change undefined INI file", [&](CIniFile& ini) { ini.DeleteSection(Text(a[0])); });
}

}  // namespace

void CloseGameFiles() {
  // Every slot is closed, including the unused index 0, and results of Close are ignored here.
  for (BinarySlot& s : g_Files.binary) {
    s.file.Close();
    s.used = false;
  }
  for (TextSlot& s : g_Files.text) {
    s.file.Close();
    s.state = kClosed;
  }
  g_Files.current.file.Close();
  g_Files.current.state = kClosed;
  g_Files.searching = false;
  g_Files.found.clear();
  // The INI contents are dropped without any write, since ChangeIni has already written every
  // change.
  CloseIni();
}

void RegisterFileFunctions() {
  const struct {
    const char* name;
    BuiltinFunction handler;
    int32_t args;
  } kFunctions[] = {
      {"file_bin_open", F_BinOpen, 2},
      {"file_bin_rewrite", F_BinRewrite, 1},
      {"file_bin_close", F_BinClose, 1},
      {"file_bin_size", F_BinSize, 1},
      {"file_bin_position", F_BinPosition, 1},
      {"file_bin_seek", F_BinSeek, 2},
      {"file_bin_read_byte", F_BinReadByte, 1},
      {"file_bin_write_byte", F_BinWriteByte, 2},

      {"file_text_open_read", F_TextOpenRead, 1},
      {"file_text_open_write", F_TextOpenForWriting<kOpenWrite>, 1},
      {"file_text_open_append", F_TextOpenForWriting<kOpenAppend>, 1},
      {"file_text_close", F_TextClose, 1},
      {"file_text_read_string", F_TextReadString, 1},
      {"file_text_read_real", F_TextReadReal, 1},
      {"file_text_readln", F_TextReadLn, 1},
      {"file_text_eof", F_TextEof, 1},
      {"file_text_write_string", F_TextWriteString, 2},
      {"file_text_write_real", F_TextWriteReal, 2},
      {"file_text_writeln", F_TextWriteLn, 1},

      {"file_open_read", F_OpenRead, 1},
      {"file_open_write", F_OpenForWriting<kOpenWrite>, 1},
      {"file_open_append", F_OpenForWriting<kOpenAppend>, 1},
      {"file_close", F_Close, 0},
      {"file_read_string", F_ReadString, 0},
      {"file_read_real", F_ReadReal, 0},
      {"file_readln", F_ReadLn, 0},
      {"file_eof", F_Eof, 0},
      {"file_write_string", F_WriteString, 1},
      {"file_write_real", F_WriteReal, 1},
      {"file_writeln", F_WriteLn, 0},

      {"file_exists", F_FileExists, 1},
      {"file_delete", F_FileDelete, 1},
      {"file_rename", F_FileRename, 2},
      {"file_copy", F_FileCopy, 2},
      {"directory_exists", F_DirectoryExists, 1},
      {"directory_create", F_DirectoryCreate, 1},
      {"file_find_first", F_FindFirst, 2},
      {"file_find_next", F_FindNext, 0},
      {"file_find_close", F_FindClose, 0},
      {"file_attributes", F_FileAttributes, 2},

      {"filename_name", F_FileNamePart<FileNameName>, 1},
      {"filename_path", F_FileNamePart<FileNamePath>, 1},
      {"filename_dir", F_FileNamePart<FileNameDir>, 1},
      {"filename_drive", F_FileNamePart<FileNameDrive>, 1},
      {"filename_ext", F_FileNamePart<FileNameExt>, 1},
      {"filename_change_ext", F_FileNameChangeExt, 2},

      {"ini_open", F_IniOpen, 1},
      {"ini_close", F_IniClose, 0},
      {"ini_read_string", F_IniReadString, 3},
      {"ini_read_real", F_IniReadReal, 3},
      {"ini_write_string", F_IniWriteString, 3},
      {"ini_write_real", F_IniWriteReal, 3},
      {"ini_key_exists", F_IniKeyExists, 2},
      {"ini_section_exists", F_IniSectionExists, 1},
      {"ini_key_delete", F_IniKeyDelete, 2},
      {"ini_section_delete", F_IniSectionDelete, 1},
  };
  // Each entry's third column is the argument count passed to RegisterFunction for that name.
  for (const auto& f : kFunctions) RegisterFunction(f.name, f.handler, f.args);
}
