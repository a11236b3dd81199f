// WorkerPool: a few worker threads for bundle reads and decoding. A task runs
// on a worker and returns its completion, which runs on the main thread in
// Drain() of a later frame. The engine's only user of threads. With no
// threads (headless runs on the virtual clock) a task runs on the main
// thread in the next Drain instead, so every run takes the same frames.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/base/Threading.h"

namespace engine {

class Log;

class WorkerPool {
 public:
  static constexpr int kDefaultThreads = 2;

  // What a task gives back: the action to run on the main thread (may be empty).
  using Completion = std::function<void()>;
  using Task = std::function<Completion()>;

  // `onThreadExit` runs on each worker as it stops: decoders that keep
  // per-thread state (the image library's error text) release it there.
  explicit WorkerPool(Log& log, int threads = kDefaultThreads,
                      std::function<void()> onThreadExit = {});
  // Tasks not started are dropped, running ones finish before this returns,
  // and completions not yet drained are dropped without running.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Any thread. A task or completion that throws is caught and logged. A
  // task is moved, never copied, so what it holds dies once, where it ran.
  void Submit(Task task);
  // Main thread: runs `completion` in the next Drain, as if a task had just
  // finished — for answers that need no work but must not come at once.
  void Later(Completion completion);

  // Main thread, once per frame, at the start of the frame: begins the next
  // frame and runs, in the order they finished, the completions whose tasks
  // finished in an earlier frame. Ones that arrive while it runs wait for the
  // next frame, so a result never reaches the frame that asked for it.
  void Drain();

  // `onFinished` runs on the worker after each task whose completion now
  // waits for Drain: the window loop wakes to take it at once instead of
  // sleeping out the frame. Any thread; once a call with {} returns, no call
  // is under way and none comes.
  void SetOnFinished(std::function<void()> onFinished);
  // Completions wait for the next Drain (always false without threads: the
  // tasks themselves run in Drain).
  bool HasFinished() const;

  // Frames begun by Drain so far.
  std::int64_t Frame() const;
  // Tasks waiting or running plus completions not yet drained.
  std::size_t Outstanding() const;
  int ThreadCount() const { return static_cast<int>(threads_.size()); }

 private:
  struct Finished {
    std::int64_t frame;  // the frame during which the task finished
    Completion completion;
  };

  void Work();

  Log& log_;
  std::function<void()> onThreadExit_;
  // Held while onFinished_ runs, so clearing it waits for a call under way.
  std::mutex onFinishedMutex_;
  std::function<void()> onFinished_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::deque<Finished> finished_;
  std::size_t running_ = 0;
  std::int64_t frame_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last, so the threads start after the rest exists
};

}  // namespace engine
