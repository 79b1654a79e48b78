// Pure work of the load done on the machine's other cores while the main
// thread reads on: inflating pixel blocks, building masks. A job touches
// only memory that nobody else reads or writes until the batch has been
// waited for, and never calls into the engine; the game's logic, its
// tables and every graphics call stay on the main thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CWorkBatch {
public:
  using Job = std::function<void()>;

  // Helper threads start with the first job, one per core beyond the
  // first (a few at most); a machine of one core runs every job in Wait.
  CWorkBatch();
  // Waits for the jobs that are running and lets the others go undone.
  ~CWorkBatch();
  CWorkBatch(const CWorkBatch&) = delete;
  CWorkBatch& operator=(const CWorkBatch&) = delete;

  // Queues a job, which may start at once. Its number is the count of jobs
  // added before it.
  void Add(Job job);

  // The first job, by number, that raised, with what it raised.
  struct Failure {
    size_t job = 0;
    std::exception_ptr error;
  };
  // Runs queued jobs on the calling thread too until every job added so
  // far has ended; then the failure of the lowest number, if any.
  std::optional<Failure> Wait();

private:
  void StartHelpers();
  void HelperLoop();
  // Takes the next queued job under `lock` and runs it without the lock;
  // false when none is queued.
  bool RunOne(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable queued_;  // a job was added, or the batch ends
  std::condition_variable ended_;   // a job ended
  std::deque<Job> jobs_;            // added and not yet taken
  size_t added_ = 0;
  size_t taken_ = 0;
  size_t finished_ = 0;
  std::optional<Failure> failure_;
  bool stopping_ = false;
  bool started_ = false;
  std::vector<std::thread> helpers_;
};
