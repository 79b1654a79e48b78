// Names of files as games write them, turned into the paths of this
// machine: separators, drives, case and "..".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Platform_File.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory that is the current one while the test runs, holding
//   Data/Save.TXT  Data/Sub/  both.txt  Both.txt  twin/  TWIN/x.txt
class GamePaths : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(scratch_.Path());
    fs::create_directories("Data/Sub");
    test_util::WriteTextFile("Data/Save.TXT", "s");
    test_util::WriteTextFile("both.txt", "lower");
    test_util::WriteTextFile("Both.txt", "upper");
    fs::create_directories("twin");
    fs::create_directories("TWIN");
    test_util::WriteTextFile("TWIN/x.txt", "x");
  }
  void TearDown() override { fs::current_path(old_); }

  test_util::ScratchDir scratch_;
  fs::path old_;
};

std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace

TEST_F(GamePaths, RelativeNamesTable) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"", ""},
      {"Data\\Save.TXT", "Data/Save.TXT"},          // exists as written
      {"data\\save.txt", "Data/Save.TXT"},          // every part by case
      {"DATA/SUB", "Data/Sub"},
      {"C:data\\save.txt", "Data/Save.TXT"},        // a drive-relative name
      {"c:", "."},                                  // the drive alone
      {".\\data\\.\\save.txt", "Data/Save.TXT"},
      {"data\\\\save.txt", "Data/Save.TXT"},        // doubled separators
      {"data\\sub\\", "Data/Sub/"},                 // the trailing separator stays
      {"data\\sub\\..\\SAVE.txt", "Data/Save.TXT"},
      {"nothere\\..\\data\\save.txt", "Data/Save.TXT"},  // ".." out of a missing directory
      {"..\\x", "../x"},
      // A file about to be made: the directories found, its name as given.
      {"DATA\\sub\\New File.TXT", "Data/Sub/New File.TXT"},
      {"data\\missing\\deeper\\new.txt", "Data/missing/deeper/new.txt"},
      // Exact names win; otherwise the first match in byte order.
      {"both.txt", "both.txt"},
      {"Both.txt", "Both.txt"},
      {"BOTH.TXT", "Both.txt"},
      // "TWIN" sorts before "twin", though only "twin/x.txt" is missing.
      {"Twin\\X.TXT", "TWIN/x.txt"},
      {"twin\\x.txt", "twin/x.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ResolveGamePath(c.name), c.path) << c.name;
}

TEST_F(GamePaths, AbsoluteNamesKeepTheirRootAndLoseTheirDrive) {
  const std::string here = fs::current_path().string();  // /.../kv_unit_XXXXXX
  const std::string winHere = Backslashed(here);
  EXPECT_EQ(platform::ResolveGamePath(winHere + "\\DATA\\save.txt"), here + "/Data/Save.TXT");
  EXPECT_EQ(platform::ResolveGamePath("C:" + winHere + "\\data\\SUB\\new.txt"), here + "/Data/Sub/new.txt");
  EXPECT_EQ(platform::ResolveGamePath("\\\\server\\share" + winHere + "\\data"), here + "/Data");
  EXPECT_EQ(platform::ResolveGamePath(here + "/Data/../Data/Save.TXT"), here + "/Data/../Data/Save.TXT");
  EXPECT_EQ(platform::ResolveGamePath("C:\\"), "/");
  // The working directory as a game builds names from it.
  EXPECT_EQ(platform::ResolveGamePath(here + "\\data\\save.txt"), here + "/Data/Save.TXT");
}

TEST_F(GamePaths, ResolvedNamesOpenTheFiles) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadWholeFile(platform::ResolveGamePath("DATA\\SAVE.txt"), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "s");
  // Writing through a name in another case replaces the file there is.
  const std::string path = platform::ResolveGamePath("data\\save.TXT");
  ASSERT_EQ(platform::WriteFileAtomic(path, test_util::Bytes("new")), platform::CAtomicFileWriter::CommitResult::Written);
  EXPECT_EQ(test_util::ReadTextFile("Data/Save.TXT"), "new");
  EXPECT_EQ(test_util::ListDir("Data"), (std::vector<std::string>{"Save.TXT", "Sub"}));
}
