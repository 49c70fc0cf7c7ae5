/*
 * Checks that autorelease pools belong to their thread and that work posted by other threads runs
 * inside the scheduler's update. Each test joins its workers before reading the results, and the
 * counters are atomic because several threads may touch them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/AutoreleasePool.h"
#include "core/Ref.h"
#include "core/Scheduler.h"

namespace ge {
namespace {

class Counted : public Ref {
 public:
  bool init(std::atomic<int>* destroyed) {
    _destroyed = destroyed;
    return true;
  }
  ~Counted() override { ++*_destroyed; }

 private:
  std::atomic<int>* _destroyed = nullptr;
};

TEST(WorkerPool, ObjectsAutoreleasedOnAWorkerEndWithItsPool) {
  std::atomic<int> destroyed = 0;
  std::atomic<int> aliveInsideScope = -1;
  std::thread worker([&] {
    {
      AutoreleasePool pool;
      for (int i = 0; i < 10; ++i) createRef<Counted>(&destroyed);
      // Subtracting the destroyed objects shows that all ten are still alive while the pool
      // exists.
      aliveInsideScope = static_cast<int>(pool.size()) - destroyed;
    }
  });
  worker.join();
  EXPECT_EQ(aliveInsideScope, 10);
  EXPECT_EQ(destroyed, 10);
}

TEST(WorkerPool, WorkerWithoutAPoolOfItsOwnDrainsItsBasePoolWhenItEnds) {
  std::atomic<int> destroyed = 0;
  bool separatePool = false;
  // Taken on the main thread, because the same call on the worker yields that thread's own pool.
  AutoreleasePool* mainPool = &AutoreleasePool::current();
  std::thread worker([&] {
    createRef<Counted>(&destroyed);
    separatePool = &AutoreleasePool::current() != mainPool;
  });
  worker.join();
  EXPECT_TRUE(separatePool);
  // No scope ended the pool here; the end of the thread did.
  EXPECT_EQ(destroyed, 1);
}

TEST(MainThreadHandOff, FunctionsFromWorkersRunOnTheNextUpdate) {
  Scheduler scheduler;
  std::atomic<int> ran = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      for (int j = 0; j < 100; ++j) scheduler.performFunctionInMainThread([&] { ++ran; });
    });
  }
  for (auto& w : workers) w.join();
  // Posting only queues the functions. One update then runs all 4 * 100 of them.
  EXPECT_EQ(ran, 0);
  scheduler.update(0.016f);
  EXPECT_EQ(ran, 400);
}

}  // namespace
}  // namespace ge
