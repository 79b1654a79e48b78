/*
 * Provides the file services the game needs on a POSIX system. It reads whole files (mapped when
 * possible) and writes files atomically through a temporary file that is renamed or linked into
 * place. It guards per-process directories with flock, so that later runs can remove those whose
 * owner is gone. It also turns Windows-style game names into native paths, matching each missing
 * part to an existing entry regardless of case, and matches file names against wildcard masks. The
 * only state kept between calls is in CDirectoryLock and CAtomicFileWriter: each owns its
 * descriptor, and the writer also owns its temporary file name.
 */
#include "platform/Platform_File.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

namespace {
// Writes all of `n` bytes, retrying short writes and interruptions.
bool WriteAll(int fd, const void* data, size_t n) {
  // On a short write the pointer and count advance by what was taken, so writing 100 bytes of
  // which write accepts 60 loops once more for the other 40. Any error but EINTR returns false
  // with an unknown part already written.
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Gives the part before the last slash, never an empty string: "a/b/c" gives "a/b", "c" gives "."
// and "/c" gives "/".
std::string DirName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
}  // namespace

// Only regular files are read. The buffer is sized from fstat, but reading goes on until read
// returns 0, so a file that grows meanwhile is taken in full and one that shrinks is cut to what
// was read. On failure `out` may hold resized or partly read bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    try {
      // A size the vector cannot hold throws bad_alloc or length_error; this turns it into a false
      // result.
      out.resize(static_cast<size_t>(st.st_size));
    } catch (...) {
      ok = false;
    }
  }
  size_t got = 0;
  while (ok) {
    // For a file of exactly its stat size this grows the buffer by 64 KiB once, read then returns
    // 0, and the resize below drops the extra.
    if (got == out.size()) out.resize(got + 65536);  // the file grew meanwhile
    ssize_t r = ::read(fd, out.data() + got, out.size() - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else if (r == 0) {
      break;
    } else {
      got += static_cast<size_t>(r);
    }
  }
  ::close(fd);
  if (ok) out.resize(got);
  return ok;
}

namespace {

// Owns a mapping of the whole file and unmaps it when the last shared_ptr to it goes.
class CMappedFile final : public CFileContent {
public:
  CMappedFile(void* addr, size_t size) : addr_(addr), size_(size) {}
  ~CMappedFile() override { ::munmap(addr_, size_); }
  std::span<const uint8_t> Bytes() const override { return {static_cast<const uint8_t*>(addr_), size_}; }

private:
  void* addr_;
  size_t size_;
};

// Holds bytes read into memory, for files that could not be mapped.
class CReadFile final : public CFileContent {
public:
  explicit CReadFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::span<const uint8_t> Bytes() const override { return bytes_; }

private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

// Maps only non-empty regular files, because a mapping of length 0 fails. An empty file, or a
// failed mapping, falls back to ReadWholeFile, so an empty file gives content of zero bytes.
// nullptr comes only when the path cannot be opened or read as a regular file.
std::shared_ptr<const CFileContent> LoadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // The pages are mapped in one go: faulting them in one at a time costs
    // more than the reading itself.
    void* addr = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (addr != MAP_FAILED) {
      ::close(fd);
      // The mapping stays valid after its descriptor has been closed.
      return std::make_shared<CMappedFile>(addr, static_cast<size_t>(st.st_size));
    }
  }
  ::close(fd);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return nullptr;
  return std::make_shared<CReadFile>(std::move(bytes));
}

// Reads the last min(n, size) bytes with one pread at offset size - take: for a 1000-byte file and
// n = 64 it reads bytes 936 to 999, and an n above the size gives the whole file. A short read
// counts as failure.
bool ReadFileTail(const std::string& path, size_t n, std::vector<uint8_t>& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    size_t size = static_cast<size_t>(st.st_size);
    size_t take = n < size ? n : size;
    out.resize(take);
    ok = ::pread(fd, out.data(), take, static_cast<off_t>(size - take)) == static_cast<ssize_t>(take);
  }
  ::close(fd);
  return ok;
}

// Follows symbolic links: a link to a regular file counts, a dangling one does not.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat does not follow links, so a dangling symbolic link still counts as existing.
bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Mode 0700, further narrowed by the umask. EEXIST covers any entry of that name, so AlreadyExists
// does not mean the entry is a directory.
MakeDirResult MakePrivateDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return MakeDirResult::Created;
  return errno == EEXIST ? MakeDirResult::AlreadyExists : MakeDirResult::Failed;
}

// Creates each missing directory above the last component, never the component itself: for
// "a/b/c.txt" it makes "a", then "a/b". Recursion stops at ".", "/" or a directory that exists,
// and EEXIST from a concurrent creator counts as success.
bool MakeParentDirectories(const std::string& path) {
  std::string dir = DirName(path);
  if (dir == "." || dir == "/" || DirectoryExists(dir)) return true;
  if (!MakeParentDirectories(dir)) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Unlinks every entry that is not a directory; lstat means symbolic links are removed, not
// followed. The final rmdir fails silently while any subdirectory remains, and no error is
// reported.
void RemovePlainFilesAndDirectory(const std::string& dir) {
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string full = JoinPath(dir, e->d_name);
      struct stat st {};
      if (::lstat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(full.c_str());
    }
    ::closedir(d);
  }
  ::rmdir(dir.c_str());
}

// Closing the descriptor releases the flock held on it.
CDirectoryLock::~CDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
// O_NOFOLLOW makes a symbolic link at the path fail to open, so locks are taken only on real
// directories.
int OpenDirectory(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Compares device and inode of the open directory with what the path names now.
bool SameFile(int fd, const std::string& path) {
  struct stat byFd {}, byPath {};
  return ::fstat(fd, &byFd) == 0 && ::lstat(path.c_str(), &byPath) == 0 && byFd.st_dev == byPath.st_dev &&
         byFd.st_ino == byPath.st_ino;
}

// True for the prefix followed by one to nine decimal digits: with prefix "run", "run42" matches,
// while "run", "run4x" and "run1234567890" do not.
bool NumberedName(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.substr(0, prefix.size()) != prefix)
    return false;
  for (char c : name.substr(prefix.size()))
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

// Blocks until the exclusive lock is granted, retrying interrupted waits. The lock lasts as long
// as the returned object.
std::unique_ptr<CDirectoryLock> LockDirectory(const std::string& path) {
  const int fd = OpenDirectory(path);
  if (fd < 0) return nullptr;
  int rc;
  do rc = ::flock(fd, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  // Another process may have taken the fresh directory for abandoned and
  // removed it before the lock was ours: then the path no longer leads here.
  if (rc != 0 || !SameFile(fd, path)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<CDirectoryLock>(fd);
}

// Names are gathered before any removal so that deleting entries does not disturb the readdir
// loop.
void RemoveAbandonedDirectories(const std::string& base, std::string_view prefix) {
  DIR* d = ::opendir(base.c_str());
  if (!d) return;
  std::vector<std::string> candidates;
  while (dirent* e = ::readdir(d))
    if (NumberedName(e->d_name, prefix)) candidates.push_back(JoinPath(base, e->d_name));
  ::closedir(d);
  for (const std::string& path : candidates) {
    struct stat st {};
    // Skips anything that is not a real directory of the effective user.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const int fd = OpenDirectory(path);
    if (fd < 0) continue;
    // The lock is free only when the process that made the directory is
    // gone; it is held while removing so that a new owner waits.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) RemovePlainFilesAndDirectory(path);
    ::close(fd);
  }
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// Returns "." when getcwd fails, for example for a path longer than PATH_MAX.
std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

bool SetCurrentDirectory(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

// Linux-only, through /proc; readlink does not terminate the text, so its length n builds the
// string. Empty on failure.
std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

// An unset variable and an empty one both give nothing.
std::optional<std::string> GetEnv(const char* name) {
  const char* v = ::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

// "a" and "b" give "a/b", "a/" and "b" give "a/b", and "" and "b" give "b".
std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

namespace {

// The length of the drive at the start of a name whose separators are
// already "/": "C:" or, for a name that began with two backslashes, the
// server and share up to the separator after them.
size_t DrivePrefixLength(std::string_view path, bool network) {
  // For "//srv/share/x" the first find stops at index 5 and moves to 6, the second stops at 11; 11
  // is returned, leaving "/x". For "//srv" the whole name is drive.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return 2;
  if (!network) return 0;
  size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    at = path.find('/', at);
    if (at == std::string_view::npos) return path.size();
    if (part == 0) ++at;
  }
  return at;
}

// ASCII only; other bytes compare as they are.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// The first entry of `dir`, in byte order, whose name is `name` ignoring
// case; nothing when there is none.
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view name) {
  std::vector<std::string> names;
  if (!ListDirectory(dir, names)) return std::nullopt;
  std::optional<std::string> best;
  for (std::string& entry : names)
    if (SameIgnoringCase(entry, name) && (!best || entry < *best)) best = std::move(entry);
  return best;
}

std::string Append(const std::string& base, std::string_view part) {
  if (base.empty()) return std::string(part);
  std::string out = base;
  if (out.back() != '/') out += '/';
  out += part;
  return out;
}

}  // namespace

// For "Data\Maps\..\map.TXT" where only "data/map.txt" exists, the name becomes
// "Data/Maps/../map.TXT"; "Data" is found as "data", "Maps" has no match and stops searching, ".."
// removes it and searching resumes in "data", and "map.TXT" is found as "map.txt", giving
// "data/map.txt".
std::string ResolveGamePath(std::string_view name) {
  if (name.empty()) return {};
  const bool network = name.size() >= 2 && name[0] == '\\' && name[1] == '\\';
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  path.erase(0, DrivePrefixLength(path, network));
  if (path.empty()) return ".";
  // The usual case, a name that exists as written, costs one look.
  if (PathExists(path)) return path;

  const bool absolute = path[0] == '/';
  const bool trailing = path.back() == '/';
  // ".." takes back the part before it, as Windows reads names, so that it
  // also leads out of a directory that does not exist.
  std::vector<std::string> parts;
  // Rebuilds the path from the parts each time, with a leading "/" for absolute names.
  auto joined = [&] {
    std::string out = absolute ? "/" : "";
    for (const std::string& p : parts) out = Append(out, p);
    return out;
  };
  // Once a part has no match nothing below it can exist, so later parts are kept as written
  // without listing directories.
  bool searching = true;  // false below a part that is missing
  size_t start = 0;
  // The <= lets the text after the last slash be seen; a trailing slash yields an empty part,
  // which is skipped.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the start of a relative name, or after other "..", the ".." is kept; at the root of an
      // absolute name it is dropped, as "/.." is "/".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        const std::string base = joined();
        searching = base.empty() || DirectoryExists(base);
      } else if (!absolute) {
        parts.emplace_back("..");
      }
      continue;
    }
    const std::string base = joined();
    // The exact spelling is tried first; the directory is listed only when it is missing.
    if (searching && !PathExists(Append(base, part))) {
      if (std::optional<std::string> match = FindIgnoringCase(base.empty() ? "." : base, part)) {
        parts.push_back(std::move(*match));
        continue;
      }
      searching = false;
    }
    parts.emplace_back(part);
  }
  std::string out = joined();
  if (out.empty()) return ".";
  // A trailing slash of the input is kept on the result.
  if (trailing && out.back() != '/') out += '/';
  return out;
}

// Follows symbolic links. `writable` comes from access, which checks with the real user and group
// IDs.
std::optional<FileStatus> StatPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileStatus status;
  status.isDirectory = S_ISDIR(st.st_mode);
  status.isRegular = S_ISREG(st.st_mode);
  status.writable = ::access(path.c_str(), W_OK) == 0;
  status.size = static_cast<uint64_t>(st.st_size);
  return status;
}

// Appends to `names` without clearing it, in readdir order, leaving out "." and "..".
bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(d);
  return true;
}

// Trailing slashes are stripped first, so "a/b/" makes "a" and then "a/b". Mode 0777 is narrowed
// by the umask, and losing a race to another creator still counts as success.
bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string parent = DirName(trimmed);
  // DirName returns "/" for "/x" and for "/", so the check against `trimmed` ends the recursion at
  // the root.
  if (parent != trimmed && parent != "." && !MakeDirectories(parent)) return false;
  return ::mkdir(trimmed.c_str(), 0777) == 0 || DirectoryExists(trimmed);
}

// Linux-only: fails, without touching either name, when `to` already exists.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// The copy goes to a temporary file beside `to` and replaces it only when complete. On any failure
// the writer's destructor removes the temporary file.
bool CopyFileAtomic(const std::string& from, const std::string& to) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  CAtomicFileWriter out;
  ok = ok && out.Open(to);
  // The 64 KiB buffer is allocated only when both files opened.
  std::vector<char> buffer(ok ? 1 << 16 : 0);
  while (ok) {
    const ssize_t r = ::read(fd, buffer.data(), buffer.size());
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    ok = out.Write(buffer.data(), static_cast<size_t>(r));
  }
  ::close(fd);
  return ok && out.Commit(true) == CAtomicFileWriter::CommitResult::Written;
}

// An uncommitted writer removes its temporary file.
CAtomicFileWriter::~CAtomicFileWriter() { Discard(); }

// A second call does nothing, since fd_ is -1 and tempPath_ is empty.
void CAtomicFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

// Discards any earlier unfinished write first. The temporary file lives in the target's directory,
// so rename and link stay within one file system.
bool CAtomicFileWriter::Open(const std::string& path) {
  Discard();
  path_ = path;
  failed_ = false;
  std::string pattern = JoinPath(DirName(path), ".kv-write-XXXXXX");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  tempPath_ = name.data();
  // mkstemp makes the file private; give it the usual mode of a new file.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  // With a umask of 022 the file now has mode 0644.
  return true;
}

// The first failure sticks: every later Write returns false and Commit fails.
bool CAtomicFileWriter::Write(const void* data, size_t n) {
  if (fd_ < 0 || failed_) return false;
  if (!WriteAll(fd_, data, n)) failed_ = true;
  return !failed_;
}

// Each outcome leaves no temporary file: Discard unlinks it on failure or after a link, and
// tempPath_ is cleared once a rename has consumed it. A failing close counts as failure, because
// delayed write errors can surface there.
CAtomicFileWriter::CommitResult CAtomicFileWriter::Commit(bool replace) {
  if (fd_ < 0 || failed_) {
    Discard();
    return CommitResult::Failed;
  }
  bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed) {
    Discard();
    return CommitResult::Failed;
  }
  if (replace) {
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
      Discard();
      return CommitResult::Failed;
    }
    tempPath_.clear();
    return CommitResult::Written;
  }
  // Keep an existing file: a hard link fails atomically when the name is
  // taken, where a test followed by a rename would race.
  if (::link(tempPath_.c_str(), path_.c_str()) == 0) {
    // The target name now holds the data, so only the temporary name is removed.
    Discard();
    return CommitResult::Written;
  }
  int err = errno;
  if (err == EEXIST) {
    Discard();
    return CommitResult::KeptExisting;
  }
  // File systems without hard links: the exclusive rename of Linux.
  if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
    tempPath_.clear();
    return CommitResult::Written;
  }
  err = errno;
  Discard();
  return err == EEXIST ? CommitResult::KeptExisting : CommitResult::Failed;
}

// Write's result can be ignored because a failed write is remembered and makes Commit return
// Failed.
CAtomicFileWriter::CommitResult WriteFileAtomic(const std::string& path, std::span<const uint8_t> data,
                                                bool replace) {
  CAtomicFileWriter w;
  if (!w.Open(path)) return CAtomicFileWriter::CommitResult::Failed;
  w.Write(data.data(), data.size());
  return w.Commit(replace);
}

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// For mask "a*c" and name "abbc", "a" matches and "*" is recorded at n = 1. "c" then fails against
// "b" twice, each time retrying one character further, and matches the final "c", so the mask is
// used up and the result is true.
bool MatchStars(std::string_view name, std::string_view mask) {
  // Backtracking over the last "*" only: linear enough for file names.
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && FoldAscii(mask[m]) == FoldAscii(name[n])))) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

// A mask ending in ".*" also matches names without a dot by trying it without that ending: "*.*"
// and "readme.*" both match "README".
bool MatchesWildcard(std::string_view name, std::string_view mask) {
  if (MatchStars(name, mask)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return MatchStars(name, mask.substr(0, mask.size() - 2));
  return false;
}

}  // namespace platform
