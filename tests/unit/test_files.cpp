/*
 * Tests the process's temporary directory support, atomic file writes and whole-file and tail
 * reads. TempDirTest saves and clears TMPDIR, TMP and TEMP before each test. After each test it
 * deletes the temporary directory, drops any fixed seed and restores those variables, so every
 * test chooses its base from scratch. The name tests depend on the generator: seeding it and
 * drawing Below(100000) predicts, in order, the candidate numbers that CreateTempDir and
 * UniqueTempFileName try. The atomic tests check that nothing appears at the target before Commit
 * and that no temporary file is ever left behind.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "functions/Support_Random.h"
#include "platform/Platform_File.h"
#include "runner/Support_File.h"
#include "test_util.h"

using test_util::ListDir;
using test_util::ReadTextFile;
using test_util::ScratchDir;
using test_util::WriteTextFile;

namespace fs = std::filesystem;

namespace {

// The first numbers the generator gives after SeedFromClock with this seed.
std::vector<uint32_t> DrawsAfterSeed(uint32_t seed, int n) {
  // Seeding restarts the sequence, so out[k] is the k-th candidate number. Each value lies in
  // 0..99999, which fits the five-digit patterns below.
  random_gen::Seed(seed);
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(random_gen::Below(100000));
  return out;
}

// Keeps the environment, the fixed seed and the temporary directory of the
// process as they were before the test.
class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A variable that was absent is saved as nullopt, so TearDown unsets it instead of setting it
    // to an empty string.
    for (const char* name : kNames) saved_.push_back(platform::GetEnv(name));
    for (const char* name : kNames) ::unsetenv(name);
  }
  void TearDown() override {
    // This runs before the members are destroyed, so the directory is removed while scratch_,
    // which usually holds it, still exists.
    DeleteTempDir();
    // This undoes SetFixedSeed from ExistingNamesAreNeverReused, so later tests do not get
    // predictable names.
    random_gen::SetFixedSeed(std::nullopt);
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }

  // The order is the lookup order that LaterVariablesAreUsedWhenEarlierOnesAreUnsetOrEmpty checks.
  // saved_[i] belongs to kNames[i].
  static constexpr const char* kNames[] = {"TMPDIR", "TMP", "TEMP"};
  std::vector<std::optional<std::string>> saved_;
  ScratchDir scratch_;
};

::testing::AssertionResult IsTempDirName(const std::string& name) {
  // The number is 0 or has one to five digits with no leading zero, so it covers exactly 0..99999.
  static const std::regex pattern("kv_ttt_(0|[1-9][0-9]{0,4})");
  if (std::regex_match(name, pattern)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "'" << name << "' is not kv_ttt_<n>";
}

}  // namespace

TEST_F(TempDirTest, MadeUnderTMPDIRPrivateAndWellNamed) {
  // The base need not exist yet: it is made on the way.
  const std::string base = scratch_ / "fresh/nested";
  ::setenv("TMPDIR", base.c_str(), 1);
  // CreateTempDir succeeds here only if it also creates the missing "fresh" and "nested" levels of
  // the base.
  ASSERT_TRUE(CreateTempDir());
  EXPECT_EQ(TempBaseDir(), base);
  const fs::path dir(TempDir());
  EXPECT_EQ(dir.parent_path().string(), base);
  EXPECT_TRUE(IsTempDirName(dir.filename().string()));
  // There is no trailing slash, so callers can append "/name" directly.
  EXPECT_NE(TempDir().back(), '/');

  struct stat st {};
  ASSERT_EQ(::stat(TempDir().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the permission bits are compared: 0700 lets only the owner enter.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// An empty TMPDIR counts as unset, so TMP wins over TEMP. Once TMP is unset, TEMP is used.
TEST_F(TempDirTest, LaterVariablesAreUsedWhenEarlierOnesAreUnsetOrEmpty) {
  const std::string tmp = scratch_ / "from_tmp";
  const std::string temp = scratch_ / "from_temp";
  ::setenv("TMPDIR", "", 1);
  ::setenv("TMP", tmp.c_str(), 1);
  ::setenv("TEMP", temp.c_str(), 1);
  ASSERT_TRUE(CreateTempDir());
  EXPECT_EQ(TempBaseDir(), tmp);
  // The reset lets the second CreateTempDir choose its base again.
  DeleteTempDir();

  ::unsetenv("TMP");
  ASSERT_TRUE(CreateTempDir());
  EXPECT_EQ(TempBaseDir(), temp);
}

TEST_F(TempDirTest, ExistingNamesAreNeverReused) {
  const uint32_t seed = 4242;
  const std::vector<uint32_t> draws = DrawsAfterSeed(seed, 3);
  // If two draws were equal, the expected third name would collide with a taken one and the test
  // would prove nothing.
  ASSERT_NE(draws[0], draws[1]);
  ASSERT_NE(draws[0], draws[2]);
  ASSERT_NE(draws[1], draws[2]);
  const std::string base = scratch_ / "base";
  fs::create_directories(base);
  // The first draw names the directory of a run that is still going (it
  // holds the directory's lock) with its file, the second a plain file.
  const std::string taken = base + "/kv_ttt_" + std::to_string(draws[0]);
  fs::create_directory(taken);
  WriteTextFile(taken + "/theirs.txt", "not ours");
  // Holding the lock shows that a directory in use by another run counts as taken, even though it
  // is a directory and not a file.
  std::unique_ptr<platform::CDirectoryLock> theirs = platform::LockDirectory(taken);
  ASSERT_TRUE(theirs);
  WriteTextFile(base + "/kv_ttt_" + std::to_string(draws[1]), "a file");

  ::setenv("TMPDIR", base.c_str(), 1);
  // With a fixed seed, CreateTempDir draws draws[0], then draws[1], then draws[2]. The first two
  // names are taken, so the third is chosen.
  random_gen::SetFixedSeed(seed);
  ASSERT_TRUE(CreateTempDir());
  EXPECT_EQ(TempDir(), base + "/kv_ttt_" + std::to_string(draws[2]));

  // Deletion touches only its own directory. The other run's file and the plain file keep their
  // contents.
  DeleteTempDir();
  EXPECT_EQ(ReadTextFile(taken + "/theirs.txt"), "not ours");
  EXPECT_EQ(ReadTextFile(base + "/kv_ttt_" + std::to_string(draws[1])), "a file");
}

// TMPDIR names a regular file, so it cannot serve as a base. CreateTempDir still succeeds under
// another base and leaves the file unchanged.
TEST_F(TempDirTest, UnusableBaseFallsBack) {
  const std::string file = scratch_ / "not_a_directory";
  WriteTextFile(file, "x");
  ::setenv("TMPDIR", file.c_str(), 1);
  ASSERT_TRUE(CreateTempDir());
  EXPECT_NE(TempBaseDir(), file);
  EXPECT_TRUE(platform::DirectoryExists(TempDir()));
  EXPECT_TRUE(IsTempDirName(fs::path(TempDir()).filename().string()));
  EXPECT_EQ(ReadTextFile(file), "x");
}

TEST_F(TempDirTest, DeleteRemovesPlainFilesAndTheDirectory) {
  ::setenv("TMPDIR", scratch_.Path().c_str(), 1);
  ASSERT_TRUE(CreateTempDir());
  const std::string dir = TempDir();
  WriteTextFile(dir + "/a.txt", "a");
  // Hidden and extensionless files are removed just like "a.txt".
  WriteTextFile(dir + "/.hidden", "h");
  WriteTextFile(dir + "/noext", "n");
  DeleteTempDir();
  EXPECT_FALSE(platform::PathExists(dir));
  // After deletion TempDir() is empty, so the second DeleteTempDir has nothing to act on.
  EXPECT_TRUE(TempDir().empty());
  DeleteTempDir();  // a second call is harmless
}

TEST_F(TempDirTest, SubDirectorySurvivesAndTheRemovalFailsSilently) {
  ::setenv("TMPDIR", scratch_.Path().c_str(), 1);
  ASSERT_TRUE(CreateTempDir());
  const std::string dir = TempDir();
  WriteTextFile(dir + "/top.wav", "t");
  fs::create_directory(dir + "/sub");
  WriteTextFile(dir + "/sub/inner.txt", "i");
  // Only plain files are removed. The nonempty "sub" makes removing the directory itself fail, and
  // that failure neither throws nor deletes "sub".
  EXPECT_NO_THROW(DeleteTempDir());
  EXPECT_FALSE(platform::PathExists(dir + "/top.wav"));
  EXPECT_EQ(ReadTextFile(dir + "/sub/inner.txt"), "i");
  EXPECT_TRUE(platform::DirectoryExists(dir));
}

TEST_F(TempDirTest, LinksAreRemovedWithoutFollowingThem) {
  const std::string outside = scratch_ / "outside";
  fs::create_directory(outside);
  WriteTextFile(outside + "/precious.txt", "keep");
  ::setenv("TMPDIR", (scratch_ / "base").c_str(), 1);
  ASSERT_TRUE(CreateTempDir());
  const std::string dir = TempDir();
  // Both links point at "outside". Deletion must remove the links themselves; following them would
  // erase precious.txt.
  fs::create_directory_symlink(outside, dir + "/to_dir");
  fs::create_symlink(outside + "/precious.txt", dir + "/to_file");
  DeleteTempDir();
  EXPECT_FALSE(platform::PathExists(dir));
  EXPECT_EQ(ReadTextFile(outside + "/precious.txt"), "keep");
}

TEST_F(TempDirTest, UniqueTempFileNameSkipsExistingNames) {
  ::setenv("TMPDIR", scratch_.Path().c_str(), 1);
  ASSERT_TRUE(CreateTempDir());
  const std::string dir = TempDir();

  const std::vector<uint32_t> draws = DrawsAfterSeed(31337, 3);
  // The first draw is taken by a file, the second by a directory.
  WriteTextFile(dir + "/a" + std::to_string(draws[0]) + ".wav", "");
  fs::create_directory(dir + "/a" + std::to_string(draws[1]) + ".wav");
  // Reseeding replays the same numbers, so the first two candidates hit the file and the directory
  // and draws[2] is returned.
  random_gen::Seed(31337);
  const std::string name = UniqueTempFileName(".wav");
  EXPECT_EQ(name, dir + "/a" + std::to_string(draws[2]) + ".wav");
  // The name is only reserved by being unused; no file is created.
  EXPECT_FALSE(platform::PathExists(name));

  static const std::regex pattern("a(0|[1-9][0-9]{0,4})\\.mid");
  for (int i = 0; i < 20; ++i) {
    fs::path p(UniqueTempFileName(".mid"));
    EXPECT_EQ(p.parent_path().string(), dir);
    EXPECT_TRUE(std::regex_match(p.filename().string(), pattern)) << p;
  }
  // An empty extension gives a bare "a<n>".
  fs::path bare(UniqueTempFileName(""));
  EXPECT_TRUE(std::regex_match(bare.filename().string(), std::regex("a(0|[1-9][0-9]{0,4})"))) << bare;
}

// ---------------------------------------------------------------------------
// Atomic writes

namespace {

// The span views the string's bytes and is valid only while the string lives. The temporaries
// passed at the call sites last until the end of the full expression.
std::span<const uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

using Result = platform::CAtomicFileWriter::CommitResult;

}  // namespace

TEST(AtomicFile, ReplaceOrKeepTheExistingFile) {
  ScratchDir dir;
  const std::string path = dir / "file.bin";
  struct Step {
    const char* content;
    bool replace;
    Result expected;
    const char* after;
  };
  const Step steps[] = {
      {"first", false, Result::Written, "first"},         // new file, keep mode
      {"second", false, Result::KeptExisting, "first"},   // existing file stays
      {"third", true, Result::Written, "third"},          // replaced
      {"", true, Result::Written, ""},                    // empty content
  };
  // The steps share one path and run in order. With replace false and the file present, the result
  // is KeptExisting and the old content stays. The ListDir check after each step shows the
  // temporary file was renamed or removed.
  for (const Step& s : steps) {
    EXPECT_EQ(platform::WriteFileAtomic(path, AsBytes(s.content), s.replace), s.expected) << s.content;
    EXPECT_EQ(ReadTextFile(path), s.after) << s.content;
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"file.bin"}) << "temporary file left behind";
  }
  EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"file.bin"});
}

TEST(AtomicFile, WriterPutsPiecesTogether) {
  ScratchDir dir;
  const std::string path = dir / "pieces.txt";
  platform::CAtomicFileWriter w;
  ASSERT_TRUE(w.Open(path));
  EXPECT_TRUE(w.Write("abc", 3));
  // Written data stays in a temporary file until Commit, so the target does not exist yet.
  EXPECT_FALSE(platform::PathExists(path)) << "visible before the commit";
  EXPECT_TRUE(w.Write("", 0));
  EXPECT_TRUE(w.Write("def", 3));
  EXPECT_EQ(w.Commit(true), Result::Written);
  EXPECT_EQ(ReadTextFile(path), "abcdef");
  EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"pieces.txt"});
}

TEST(AtomicFile, NewFilesGetTheUsualMode) {
  ScratchDir dir;
  // The umask is process-wide, so it is set to a known value and then restored. 0666 & ~022 gives
  // the expected 0644.
  const mode_t old = ::umask(022);
  EXPECT_EQ(platform::WriteFileAtomic(dir / "f", AsBytes("x")), Result::Written);
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AtomicFile, DiscardedWriterLeavesNothing) {
  ScratchDir dir;
  WriteTextFile(dir / "old.txt", "old");
  {
    platform::CAtomicFileWriter w;
    ASSERT_TRUE(w.Open(dir / "new.txt"));
    w.Write("data", 4);
    platform::CAtomicFileWriter v;
    ASSERT_TRUE(v.Open(dir / "old.txt"));
    v.Write("new", 3);
  }
  // Destroying writers without calling Commit removes both temporary files. old.txt keeps its
  // content even though v was opened on it.
  EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(ReadTextFile(dir / "old.txt"), "old");
}

TEST(AtomicFile, ReopeningDropsTheFirstTemporaryFile) {
  ScratchDir dir;
  platform::CAtomicFileWriter w;
  ASSERT_TRUE(w.Open(dir / "one"));
  w.Write("1", 1);
  // A second Open drops the first temporary file, so "one" never appears.
  ASSERT_TRUE(w.Open(dir / "two"));
  w.Write("2", 1);
  EXPECT_EQ(w.Commit(true), Result::Written);
  EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"two"});
  EXPECT_EQ(ReadTextFile(dir / "two"), "2");
}

TEST(AtomicFile, FailuresLeaveNoTemporaryFiles) {
  ScratchDir dir;
  // No such directory: nothing is made, not even the directory.
  EXPECT_EQ(platform::WriteFileAtomic(dir / "missing/file", AsBytes("x")), Result::Failed);
  EXPECT_FALSE(platform::PathExists(dir / "missing"));

  // A directory where the file should go cannot be replaced by it.
  fs::create_directory(dir / "occupied");
  // Even with replace true, a directory at the target path is not replaced.
  EXPECT_EQ(platform::WriteFileAtomic(dir / "occupied", AsBytes("x"), true), Result::Failed);
  EXPECT_TRUE(platform::DirectoryExists(dir / "occupied"));
  EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"occupied"});

  // Calls out of order fail instead of writing anywhere.
  platform::CAtomicFileWriter w;
  EXPECT_FALSE(w.Write("x", 1));
  EXPECT_EQ(w.Commit(true), Result::Failed);
  ASSERT_TRUE(w.Open(dir / "once"));
  EXPECT_EQ(w.Commit(true), Result::Written);
  // A second Commit fails, which shows that a successful Commit returns the writer to the unopened
  // state.
  EXPECT_EQ(w.Commit(true), Result::Failed);
  EXPECT_EQ(ListDir(dir.Path()), (std::vector<std::string>{"occupied", "once"}));
}

TEST(PlatformFile, ReadWholeFileAndTail) {
  ScratchDir dir;
  WriteTextFile(dir / "f", "0123456789");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadWholeFile(dir / "f", bytes));
  EXPECT_EQ(bytes, test_util::Bytes("0123456789"));
  ASSERT_TRUE(platform::ReadFileTail(dir / "f", 4, bytes));
  EXPECT_EQ(bytes, test_util::Bytes("6789"));
  // A tail longer than the file yields the whole file.
  ASSERT_TRUE(platform::ReadFileTail(dir / "f", 100, bytes));
  EXPECT_EQ(bytes, test_util::Bytes("0123456789"));
  EXPECT_FALSE(platform::ReadWholeFile(dir / "nothing", bytes));
  EXPECT_FALSE(platform::ReadWholeFile(dir.Path(), bytes)) << "a directory is no file";
  EXPECT_FALSE(platform::ReadFileTail(dir.Path(), 4, bytes));
}
