// The per-user store: values survive closing and opening again, writes are
// whole, and a store that cannot be used finds nothing and refuses writes
// without touching what is on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Platform_Store.h"

namespace fs = std::filesystem;
using platform::OpenUserStore;
using platform::StoreValue;

namespace {

class StoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korvane_store_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(StoreTest, ValuesSurviveReopeningWithTheirKinds) {
  const std::string folder = (dir_ / "korvane").string();
  const std::string bytes("\x01\xe9 A\0B", 6);
  {
    auto store = OpenUserStore(folder);
    ASSERT_TRUE(store->IsOpen());
    EXPECT_TRUE(store->Write("\\Software\\Korvane\\Scores\\7\\",
                             {{"Rank1", StoreValue::String(bytes)},
                              {"Count", StoreValue::Integer(-5000000000)},
                              {"Empty", StoreValue::String("")},
                              {"Bytes", StoreValue::Binary(bytes)}}));
    // The last write of a name wins, whatever the kind.
    EXPECT_TRUE(store->Write("Software\\Korvane\\Scores\\7", {{"Count", StoreValue::Integer(12)}}));
  }
  auto store = OpenUserStore(folder);
  ASSERT_TRUE(store->IsOpen());
  // Key paths and names compare without case and without the separators
  // at the ends.
  EXPECT_EQ(store->Read("software\\KORVANE\\scores\\7", "rank1"), StoreValue::String(bytes));
  EXPECT_EQ(store->Read("\\Software\\Korvane\\Scores\\7", "Count"), StoreValue::Integer(12));
  EXPECT_EQ(store->Read("Software\\Korvane\\Scores\\7", "Empty"), StoreValue::String(""));
  // Binary data keeps its kind: the same bytes are not a string.
  EXPECT_EQ(store->Read("Software\\Korvane\\Scores\\7", "Bytes"), StoreValue::Binary(bytes));
  EXPECT_EQ(store->Read("Software\\Korvane\\Scores\\8", "Rank1"), std::nullopt);
  EXPECT_TRUE(store->KeyExists("Software\\Korvane"));
  EXPECT_FALSE(store->KeyExists("Software\\Korvane\\Scores\\8"));

  EXPECT_TRUE(store->DeleteValue("Software\\Korvane\\Scores\\7", "Rank1"));
  EXPECT_EQ(store->Read("Software\\Korvane\\Scores\\7", "Rank1"), std::nullopt);
  EXPECT_TRUE(store->Write("Software\\Korvanes", {{"Other", StoreValue::Integer(1)}}));
  EXPECT_TRUE(store->DeleteKey("software\\korvane"));
  EXPECT_FALSE(store->KeyExists("Software\\Korvane\\Scores"));
  EXPECT_EQ(store->Read("Software\\Korvane\\Scores\\7", "Count"), std::nullopt);
  // A key that only begins with the same letters stays.
  EXPECT_EQ(store->Read("Software\\Korvanes", "Other"), StoreValue::Integer(1));
}

TEST_F(StoreTest, TheRunsStoreLivesInTheDataFolderOfTheEnvironment) {
  const char* saved = getenv("XDG_DATA_HOME");
  std::string savedValue = saved ? saved : "";
  setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  platform::CloseUserStore();
  EXPECT_EQ(platform::UserStoreFolder(), (dir_ / "korvane").string());
  EXPECT_TRUE(platform::UserStore().Write("A", {{"v", StoreValue::Integer(3)}}));
  platform::CloseUserStore();
  EXPECT_TRUE(fs::exists(dir_ / "korvane" / "store.db"));
  if (saved) setenv("XDG_DATA_HOME", savedValue.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST_F(StoreTest, ADamagedFileReadsAsEmptyRefusesWritesAndIsKept) {
  fs::create_directories(dir_ / "korvane");
  const std::string junk(4096, 'x');
  std::ofstream(dir_ / "korvane" / "store.db", std::ios::binary) << junk;
  auto store = OpenUserStore((dir_ / "korvane").string());
  EXPECT_FALSE(store->IsOpen());
  EXPECT_EQ(store->Read("Software", "v"), std::nullopt);
  EXPECT_FALSE(store->Write("Software", {{"v", StoreValue::Integer(1)}}));
  EXPECT_FALSE(store->DeleteKey("Software"));
  store.reset();
  std::ifstream in(dir_ / "korvane" / "store.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
}

TEST_F(StoreTest, AFolderThatCannotBeMadeGivesAClosedStore) {
  // A plain file where a folder should be: no user, not even root, can
  // create the store below it.
  std::ofstream(dir_ / "blocked") << "file";
  auto store = OpenUserStore((dir_ / "blocked" / "korvane").string());
  EXPECT_FALSE(store->IsOpen());
  EXPECT_EQ(store->Read("Software", "v"), std::nullopt);
  EXPECT_FALSE(store->Write("Software", {{"v", StoreValue::String("x")}}));
}

}  // namespace
