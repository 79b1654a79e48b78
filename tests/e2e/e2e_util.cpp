/*
 * Runs the real programs as child processes in a headless environment, collects their exit status
 * and output, and gives the tests helpers for files. RunProgram starts the child with posix_spawn,
 * with standard input from /dev/null and standard output and error sent to files in the working
 * folder. It polls every 2 ms until the child ends or two minutes pass, then reads those files and
 * deletes them. Scratch makes a unique temporary folder with a tmp subfolder, runs the runner
 * there with TMPDIR pointing inside it, and deletes the whole tree when destroyed.
 */
#include "e2e_util.h"

#include "resources/Graphics_Picture.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <sstream>

// The parent's environment, copied into the child's so it inherits everything except the overrides
// below.
extern char** environ;

namespace e2e {

std::string RunnerPath() { return KORVANE_RUNNER; }
std::string PackPath() { return KORVANE_PACK; }
fs::path TestGamesDir() { return KORVANE_TEST_GAMES; }
fs::path ExamplesDir() { return KORVANE_EXAMPLES; }

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
                     const std::map<std::string, std::string>& env,
                     const std::function<void(int pid)>& whileRunning) {
  RunResult result;
  fs::path outFile = cwd / ".stdout", errFile = cwd / ".stderr";

  // Overrides go in layers: the parent's variables first, then the headless SDL and OpenAL
  // settings, then `env`. The map keeps one value per name, so the later assignment wins.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  vars["SDL_VIDEODRIVER"] = "offscreen";
  vars["SDL_AUDIODRIVER"] = "dummy";
  vars["ALSOFT_DRIVERS"] = "null";
  // Every game run creates a GL context, whose driver allocations the leak
  // checker of sanitizer builds would report.
  vars["ASAN_OPTIONS"] = "detect_leaks=0";
  for (const auto& [k, v] : env) vars[k] = v;
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers into envStrings stay valid because envStrings is not changed again before the
  // spawn.
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  // argv[0] is the program path itself, as exec conventions expect.
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Changes directory only in the child, so the test process keeps its own working directory.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  // A program that hangs fails its test instead of the whole run.
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    // WNOHANG lets whileRunning be called between checks. EINTR retries the loop, and any other
    // waitpid error ends the wait.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << program << " did not end within two minutes";
      break;
    }
    if (whileRunning) whileRunning(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A normal exit gives its code, and a signal gives 128 plus its number. For example, the SIGKILL
  // sent on timeout (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return result;
}

Scratch::Scratch() {
  fs::path base = fs::temp_directory_path();
  std::string pattern = (base / "kv_e2e_XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated buffer rather
  // than the string.
  if (!::mkdtemp(name.data())) ADD_FAILURE() << "cannot make a scratch folder";
  dir_ = name.data();
  fs::create_directories(Tmp());
}

Scratch::~Scratch() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(dir_, ec);
}

RunResult Scratch::RunGame(const fs::path& game, std::vector<std::string> args,
                           const std::map<std::string, std::string>& env) const {
  // For example, args {"--x"} become {"--headless", "--steps", "0", "--x", game}, while a caller's
  // own --steps is kept.
  if (std::find(args.begin(), args.end(), "--steps") == args.end()) args.insert(args.begin(), {"--steps", "0"});
  args.insert(args.begin(), "--headless");
  args.push_back(game.string());
  // TMPDIR defaults to the scratch tmp folder; an entry in `env` can replace it.
  std::map<std::string, std::string> vars{{"TMPDIR", Tmp().string()}};
  for (const auto& [k, v] : env) vars[k] = v;
  return RunProgram(RunnerPath(), args, dir_, vars);
}

pack::Game MinimalGame() {
  pack::Game game;
  game.gameId = 4242;
  game.roomOrder = {0};
  return game;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& data) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // ASSERT_TRUE in a void function returns from it when the write failed.
  ASSERT_TRUE(out.good()) << file;
}

void WriteText(const fs::path& file, const std::string& text) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<int16_t> ReadCapture(const fs::path& file) {
  std::vector<uint8_t> bytes = ReadBytes(file);
  std::vector<int16_t> out;
  // Skips the 44-byte WAV header and joins each pair of little-endian bytes into one sample; an
  // odd trailing byte is dropped.
  if (bytes.size() < 44) return out;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return out;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

CBitmap32 LoadImage(const fs::path& file) {
  std::optional<Picture> p = LoadPicture(file.string());
  return p ? p->image : CBitmap32();
}

void ExpectGolden(const fs::path& shot, const std::string& name) {
  const fs::path golden = fs::path(KORVANE_TEST_GAMES) / ".." / "golden" / name;
  // The copy happens before the comparison, so an update run always passes for that picture.
  if (std::getenv("KORVANE_UPDATE_GOLDEN")) fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(LoadImage(shot), LoadImage(golden)) << "compare " << shot << " with " << golden;
}

}  // namespace e2e
