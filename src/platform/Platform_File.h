// Files and directories of the machine the runner plays on.
//
// The engine relies on these promises:
// - Paths are native (POSIX) paths; nothing here interprets `\` except
//   ResolveGamePath, which every place that opens a file named by the game
//   passes the name through first.
// - Every write that replaces a file is atomic: the new content is written
//   to a temporary file beside the target and renamed over it, so a reader
//   (or a crash) never sees a half-written file.
// - No call throws; each reports failure through its result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// A file's content in memory, read-only: mapped where the system allows it
// (so that nothing is copied until it is used), read in otherwise.
class CFileContent {
public:
  virtual ~CFileContent() = default;
  virtual std::span<const uint8_t> Bytes() const = 0;
};
// Nothing when the file cannot be opened or read.
std::shared_ptr<const CFileContent> LoadFile(const std::string& path);

// Reads the last `n` bytes (fewer when the file is shorter).
bool ReadFileTail(const std::string& path, size_t n, std::vector<uint8_t>& out);

bool FileExists(const std::string& path);       // a plain file (or a link to one)
bool DirectoryExists(const std::string& path);  // a directory (or a link to one)
bool PathExists(const std::string& path);       // anything at all

enum class MakeDirResult { Created, AlreadyExists, Failed };
// Creates one directory readable and writable by the current user only.
// An existing name is never taken over: it reports AlreadyExists.
MakeDirResult MakePrivateDirectory(const std::string& path);
// Creates every missing directory on the way to `path` (not `path` itself).
bool MakeParentDirectories(const std::string& path);

// A directory marked as in use by this process for as long as the object
// lives (an advisory lock the system drops when the process ends, however
// it ends). Other processes see the mark through RemoveAbandonedDirectories.
class CDirectoryLock {
public:
  explicit CDirectoryLock(int fd) : fd_(fd) {}
  ~CDirectoryLock();
  CDirectoryLock(const CDirectoryLock&) = delete;
  CDirectoryLock& operator=(const CDirectoryLock&) = delete;

private:
  int fd_;
};
// Marks the directory `path` (not a link) as in use. Waits while another
// process is removing it as abandoned; nothing when it is gone by then or
// cannot be marked.
std::unique_ptr<CDirectoryLock> LockDirectory(const std::string& path);
// Removes, as RemovePlainFilesAndDirectory does, each directory directly in
// `base` whose name is `prefix` followed by one to nine digits, that belongs
// to the current user and that no living process marks as in use.
void RemoveAbandonedDirectories(const std::string& base, std::string_view prefix);

// Deletes the plain files directly inside `dir` and then `dir` itself;
// sub-directories are left alone (so the directory survives them).
void RemovePlainFilesAndDirectory(const std::string& dir);
bool RemoveFile(const std::string& path);

std::string CurrentDirectory();
// Makes `dir` the process's current directory; false when it cannot be.
bool SetCurrentDirectory(const std::string& dir);
// The path of the running executable, or empty when the system cannot tell.
std::string ExecutablePath();
// The value of an environment variable; nothing when it is unset or empty.
std::optional<std::string> GetEnv(const char* name);

std::string JoinPath(std::string_view dir, std::string_view name);

// The native path of a file named by a game, which names files the Windows
// way (docs/paths.md tells game authors the same):
// - "\" and "/" both separate the parts of a name.
// - A drive prefix is dropped and the rest keeps its meaning: "C:\x.txt"
//   is "/x.txt" (the root of this machine), "C:x.txt" is "x.txt" (the
//   current directory); a network name "\\server\share\x.txt" is "/x.txt".
// - A part that does not exist with exactly the case given is looked up in
//   its directory ignoring the case of the letters A to Z; of several such
//   entries the first in byte order is taken. An exact name always wins.
// - A part that matches nothing is kept as given, and so is the rest: a
//   file about to be made in an existing directory takes the directory's
//   real name and keeps its own name as the game wrote it.
// - "." is dropped and ".." takes back the part before it, as Windows
//   reads names (so "nothere\..\x.txt" is "x.txt"); doubled separators
//   are one; a trailing separator stays. A name that exists exactly as
//   written (after the separators and the drive) is taken as it is.
// An empty name stays empty; a drive alone ("C:") is the current directory.
std::string ResolveGamePath(std::string_view name);

// True when `name` matches the Windows wildcard `mask`: "*" any run of
// characters, "?" any one, the rest compared ignoring the case of A to Z;
// a mask that ends in ".*" also matches a name without a dot (so "*.*" is
// every name).
bool MatchesWildcard(std::string_view name, std::string_view mask);

// What the game can learn of a file system entry (links followed).
struct FileStatus {
  bool isDirectory = false;
  bool isRegular = false;
  bool writable = false;  // the current user may write it
  uint64_t size = 0;
};
std::optional<FileStatus> StatPath(const std::string& path);

// The names in a directory, without "." and ".."; false when it cannot be
// read.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names);

// Creates `path` and every missing directory on the way, with the usual
// mode of new directories; true when it exists as a directory afterwards.
bool MakeDirectories(const std::string& path);

// Renames a file or directory. An existing `to` is never replaced: the
// call fails instead.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Copies a plain file in pieces into an atomic writer for `to`, so that a
// failed copy leaves an existing `to` as it was; replaces `to`.
bool CopyFileAtomic(const std::string& from, const std::string& to);

// Writes a file in pieces and puts it in place atomically. Nothing is
// visible under the final name until Commit succeeds; an uncommitted writer
// removes its temporary file when destroyed.
class CAtomicFileWriter {
public:
  CAtomicFileWriter() = default;
  ~CAtomicFileWriter();
  CAtomicFileWriter(const CAtomicFileWriter&) = delete;
  CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

  // Starts a temporary file in the directory of `path`.
  bool Open(const std::string& path);
  bool Write(const void* data, size_t n);
  enum class CommitResult { Written, KeptExisting, Failed };
  // Puts the file under its final name. With `replace` false an existing
  // file of that name is kept untouched (KeptExisting), decided atomically.
  CommitResult Commit(bool replace);

private:
  void Discard();
  int fd_ = -1;
  bool failed_ = false;
  std::string path_;
  std::string tempPath_;
};

// Writes the whole content at once; see CAtomicFileWriter.
CAtomicFileWriter::CommitResult WriteFileAtomic(const std::string& path, std::span<const uint8_t> data,
                                                bool replace = true);

}  // namespace platform
