#include "runner/Support_File.h"

#include <memory>
#include <vector>

#include "functions/Support_Random.h"
#include "platform/Platform_File.h"

namespace {
std::string g_tempDir;
std::string g_tempBase;
// Marks the directory as this process's, so that a later run can tell it
// from one left behind by a run that was killed.
std::unique_ptr<platform::CDirectoryLock> g_tempLock;
constexpr std::string_view kTempPrefix = "kv_ttt_";

// Draws are bounded so that a directory crowded with old names cannot keep
// the runner looping; the next base gets its turn then.
constexpr int kMaxDraws = 1000;

bool TryBase(const std::string& base) {
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    std::string candidate =
        platform::JoinPath(base, std::string(kTempPrefix) + std::to_string(random_gen::Below(100000)));
    if (!platform::MakeParentDirectories(candidate)) return false;
    switch (platform::MakePrivateDirectory(candidate)) {
      case platform::MakeDirResult::Created:
        g_tempLock = platform::LockDirectory(candidate);
        // Lost to a run that took it for abandoned: draw again. (Where the
        // file system has no locks the directory stays, unmarked.)
        if (!g_tempLock && !platform::DirectoryExists(candidate)) continue;
        g_tempDir = candidate;
        g_tempBase = base;
        platform::RemoveAbandonedDirectories(base, kTempPrefix);
        return true;
      case platform::MakeDirResult::AlreadyExists:
        continue;
      case platform::MakeDirResult::Failed:
        return false;
    }
  }
  return false;
}
}  // namespace

const std::string& TempDir() { return g_tempDir; }
const std::string& TempBaseDir() { return g_tempBase; }

bool CreateTempDir() {
  random_gen::SeedFromClock();
  std::vector<std::string> bases;
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    if (auto v = platform::GetEnv(name)) {
      bases.push_back(*v);
      break;
    }
  }
  bases.push_back("/tmp");
  bases.push_back(platform::CurrentDirectory());
  for (const std::string& base : bases)
    if (TryBase(base)) return true;
  return false;
}

void DeleteTempDir() {
  if (g_tempDir.empty()) return;
  if (platform::DirectoryExists(g_tempDir)) platform::RemovePlainFilesAndDirectory(g_tempDir);
  g_tempDir.clear();
  g_tempLock.reset();
}

std::string UniqueTempFileName(std::string_view extension) {
  // Without a temporary directory the files go to the current one rather
  // than to the root of the file system.
  const std::string dir = g_tempDir.empty() ? "." : g_tempDir;
  std::string name;
  do {
    name = dir + "/a" + std::to_string(random_gen::Below(100000)) + std::string(extension);
  } while (platform::PathExists(name));
  return name;
}
