/*
 * Takes game file names apart and searches native directories. The name functions all find the
 * last delimiter with LastDelimiter and cut the name around it. FindFiles splits the mask into a
 * directory part and a pattern, resolves the directory part, lists the directory, and keeps each
 * name that matches the pattern. It then reads the name's attributes with FileAttributes and drops
 * the kinds the caller did not ask for, and sorts the survivors ignoring case.
 */
#include "functions/Support_FileName.h"

#include <algorithm>
#include <optional>

#include "platform/Platform_File.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The 1-based position of the last character of `name` found in `set`, 0
// when there is none.
size_t LastDelimiter(std::string_view name, std::string_view set) {
  // The position is 1-based so that it can be used directly as a cut point. For example, "a/b.txt"
  // gives 2, so substr(2) is "b.txt" and substr(0, 2) is "a/".
  const size_t at = name.find_last_of(set);
  return at == std::string_view::npos ? 0 : at + 1;
}

constexpr std::string_view kPathDelimiters = "\\/:";
// Separators are in this set too, so a dot in a directory name is never taken for the extension:
// in "dir.x/file" the last delimiter is "/".
constexpr std::string_view kExtDelimiters = ".\\/:";

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string FileNameName(std::string_view name) {
  return std::string(name.substr(LastDelimiter(name, kPathDelimiters)));
}

std::string FileNamePath(std::string_view name) {
  return std::string(name.substr(0, LastDelimiter(name, kPathDelimiters)));
}

std::string FileNameDir(std::string_view name) {
  size_t i = LastDelimiter(name, kPathDelimiters);
  // "C:\dir\" gives i = 7, and the character before the "\" is "r", so i becomes 6 and the result
  // is "C:\dir". "C:\" keeps its "\" because ":" comes before it, and "/" keeps it because i is 1.
  if (i > 1 && IsSeparator(name[i - 1]) && kPathDelimiters.find(name[i - 2]) == std::string_view::npos) --i;
  return std::string(name.substr(0, i));
}

std::string FileNameDrive(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
  if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
    // "\\server\share": up to the separator after the share.
    size_t at = name.find('\\', 2);
    // "\\server\share\x" finds "\" at 8, then the next separator at 14, giving "\\server\share".
    // When either search fails, `at` is npos and the whole name is the drive.
    if (at != std::string_view::npos) at = name.find_first_of("\\/", at + 1);
    return std::string(name.substr(0, at));
  }
  return {};
}

std::string FileNameExt(std::string_view name) {
  const size_t i = LastDelimiter(name, kExtDelimiters);
  if (i > 0 && name[i - 1] == '.') return std::string(name.substr(i - 1));
  return {};
}

std::string FileNameChangeExt(std::string_view name, std::string_view ext) {
  size_t i = LastDelimiter(name, kExtDelimiters);
  // Without an extension, i is set to the size plus one, so the whole name is kept and `ext` is
  // appended. For "a.txt" with ".bak", i is 2 and the result is "a" + ".bak".
  if (i == 0 || name[i - 1] != '.') i = name.size() + 1;
  return std::string(name.substr(0, i - 1)) + std::string(ext);
}

int32_t FileAttributes(const std::string& path) {
  const std::optional<platform::FileStatus> status = platform::StatPath(path);
  if (!status) return -1;
  int32_t attr = 0;
  if (!status->writable) attr |= kAttrReadOnly;
  std::string_view base = path;
  while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
  const size_t slash = base.find_last_of('/');
  if (slash != std::string_view::npos) base.remove_prefix(slash + 1);
  // "." and ".." start with a dot but are not counted as hidden.
  if (!base.empty() && base.front() == '.' && base != "." && base != "..") attr |= kAttrHidden;
  if (status->isDirectory) attr |= kAttrDirectory;
  else if (status->isRegular) attr |= kAttrArchive;
  else attr |= kAttrSysFile;
  return attr;
}

std::vector<std::string> FindFiles(std::string_view mask, int32_t attr) {
  const std::string dirPart = FileNamePath(mask);
  const std::string pattern = FileNameName(mask);
  std::vector<std::string> found;
  if (pattern.empty()) return found;
  std::string dir = dirPart.empty() ? std::string(".") : platform::ResolveGamePath(dirPart);
  std::vector<std::string> names;
  if (!platform::ListDirectory(dir, names)) return found;
  // Windows lists "." and ".." in every directory but a drive's root.
  if ((attr & kAttrDirectory) && dir != "/") {
    names.emplace_back(".");
    names.emplace_back("..");
  }
  // The kinds among hidden, system, volume and directory that `attr` does not ask for. With attr =
  // 0 this is 2|4|8|16 = 30, so a plain file (32, maybe with 1) passes and a hidden one (2) is
  // dropped. Read-only and archive never exclude anything.
  const int32_t excluded = ~attr & (kAttrHidden | kAttrSysFile | kAttrVolumeId | kAttrDirectory);
  for (std::string& name : names) {
    if (!platform::MatchesWildcard(name, pattern)) continue;
    const int32_t a = FileAttributes(platform::JoinPath(dir, name));
    // A negative value means the name could not be stat'ed, for example because it vanished after
    // the listing.
    if (a < 0 || (a & excluded)) continue;
    found.push_back(std::move(name));
  }
  // A–Z are compared folded. When one name is a prefix of the other, the shorter comes first.
  // Names equal when folded are ordered by their bytes, so "A" sorts before "a" and the order is
  // fixed.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
      if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]);
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  });
  return found;
}
