/*
 * Moves tasks from a locked queue to the worker threads, or to Drain itself when there are none,
 * and hands their completions back through a second queue. mutex_ guards both queues, the frame
 * counter, the running count and the stop flag. Tasks and completions run with that lock released,
 * so they may call Submit or Later themselves. A queued completion carries the frame it was queued
 * in, which tells Drain whether it is due.
 */
#include "engine/assets/WorkerPool.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/base/Log.h"

namespace engine {

WorkerPool::WorkerPool(Log& log, int threads, std::function<void()> onThreadExit)
    : log_(log), onThreadExit_(std::move(onThreadExit)) {
  // A negative count is taken as zero, which selects the inline mode of Drain.
  const int count = std::max(0, threads);
  threads_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  std::deque<Task> dropped;  // destroyed outside the lock: captures may be anything
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(tasks_);
  }
  // All sleeping workers must wake to see stopping_, or the joins below would wait forever.
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
  // Dropped here, on the main thread, so captured callbacks die where they were made.
  finished_.clear();
}

void WorkerPool::Submit(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::Later(Completion completion) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  finished_.push_back({frame_, std::move(completion)});
}

void WorkerPool::Work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // Raised under the lock that removed the task, so Outstanding never misses a task between
      // the two steps.
      ++running_;
    }
    Completion completion;
    try {
      completion = task();
    } catch (const std::exception& e) {
      log_.Error(std::string("Worker task failed: ") + e.what());
    } catch (...) {
      log_.Error("Worker task failed with an unknown exception");
    }
    // What the task held goes now, before its completion can run and finish.
    task = nullptr;
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (!completion) continue;
      finished_.push_back({frame_, std::move(completion)});
    }
    std::lock_guard lock(onFinishedMutex_);
    if (onFinished_) onFinished_();
  }
  if (onThreadExit_) onThreadExit_();
}

void WorkerPool::Drain() {
  std::vector<Completion> ready;
  if (threads_.empty()) {
    // Inline: the tasks asked for before this frame run now, in order.
    std::deque<Task> due;
    {
      std::lock_guard lock(mutex_);
      ++frame_;
      // Taking the whole queue at once means a task submitted by one of these waits for the next
      // Drain.
      due.swap(tasks_);
    }
    for (auto& task : due) {
      try {
        if (Completion c = task()) ready.push_back(std::move(c));
      } catch (const std::exception& e) {
        log_.Error(std::string("Worker task failed: ") + e.what());
      } catch (...) {
        log_.Error("Worker task failed with an unknown exception");
      }
    }
  }
  {
    std::lock_guard lock(mutex_);
    if (!threads_.empty()) ++frame_;
    // Stamps are set under the lock as entries are pushed, so they never decrease and the first
    // one not due ends the loop. With frame_ just raised from 4 to 5, an entry stamped 4 runs and
    // one stamped 5 stays.
    while (!finished_.empty() && finished_.front().frame < frame_) {
      ready.push_back(std::move(finished_.front().completion));
      finished_.pop_front();
    }
  }
  for (auto& completion : ready) {
    try {
      completion();
    } catch (const std::exception& e) {
      log_.Error(std::string("Completion action failed: ") + e.what());
    } catch (...) {
      log_.Error("Completion action failed with an unknown exception");
    }
  }
}

void WorkerPool::SetOnFinished(std::function<void()> onFinished) {
  std::lock_guard lock(onFinishedMutex_);
  onFinished_ = std::move(onFinished);
}

bool WorkerPool::HasFinished() const {
  std::lock_guard lock(mutex_);
  return !threads_.empty() && !finished_.empty();
}

std::int64_t WorkerPool::Frame() const {
  std::lock_guard lock(mutex_);
  return frame_;
}

std::size_t WorkerPool::Outstanding() const {
  std::lock_guard lock(mutex_);
  return tasks_.size() + running_ + finished_.size();
}

}  // namespace engine
