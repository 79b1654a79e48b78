#include "runner/Support_Workers.h"

#include <algorithm>
#include <system_error>

namespace {
// Loading is bound by memory as much as by arithmetic: beyond a few cores
// more helpers only wait on each other.
constexpr unsigned kMaxHelpers = 3;
}  // namespace

CWorkBatch::CWorkBatch() = default;

CWorkBatch::~CWorkBatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  queued_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void CWorkBatch::StartHelpers() {
  started_ = true;
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned helpers = cores > 1 ? std::min(cores - 1, kMaxHelpers) : 0;
  // A helper that cannot be started leaves its share to the others and to
  // Wait.
  try {
    for (unsigned i = 0; i < helpers; ++i) helpers_.emplace_back([this] { HelperLoop(); });
  } catch (const std::system_error&) {
  }
}

void CWorkBatch::Add(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) StartHelpers();
    jobs_.push_back(std::move(job));
    ++added_;
  }
  queued_.notify_one();
}

bool CWorkBatch::RunOne(std::unique_lock<std::mutex>& lock) {
  if (jobs_.empty()) return false;
  Job job = std::move(jobs_.front());
  jobs_.pop_front();
  const size_t number = taken_++;
  lock.unlock();
  std::exception_ptr error;
  try {
    job();
  } catch (...) {
    error = std::current_exception();
  }
  job = nullptr;  // what the job holds goes on this thread, outside the lock
  lock.lock();
  if (error && (!failure_ || number < failure_->job)) failure_ = Failure{number, error};
  ++finished_;
  if (finished_ == added_) ended_.notify_all();
  return true;
}

void CWorkBatch::HelperLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    RunOne(lock);
  }
}

std::optional<CWorkBatch::Failure> CWorkBatch::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (RunOne(lock)) {
  }
  ended_.wait(lock, [this] { return finished_ == added_; });
  return failure_;
}
