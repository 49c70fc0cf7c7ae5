// Background preloading: one worker reads requested names into the read cache,
// in request order; the main thread hears of one finished name per frame.
//
// Locks: the request lock guards the request queue, the completion lock the
// completion queue; neither is held while the other is taken nor during a read.
// The worker tests the request queue and goes to sleep under the wake-up lock,
// and a request is signalled under that lock too, so a request pushed while the
// worker is about to sleep is never missed.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scheduler.h"
#include "platform/BigFile.h"

struct _AsyncStructInfo {
  std::string filename;
  ge::Ref* target = nullptr;  // retained while the request is pending
  BigFileSelector selector = nullptr;
};

struct _DataInfo {
  std::unique_ptr<_AsyncStructInfo> asyncStruct;
};

namespace {

constexpr const char* kCallbackKey = "BigFile::loadDataToMemAsyncCallBack";

struct AsyncLoader {
  std::thread worker;
  std::queue<std::unique_ptr<_AsyncStructInfo>> requests;
  std::queue<std::unique_ptr<_DataInfo>> completions;
  std::mutex requestMutex;
  std::mutex completionMutex;
  std::mutex wakeMutex;
  std::condition_variable wakeCondition;
  bool quit = false;        // guarded by wakeMutex
  int pendingRequests = 0;  // main thread only
};

// Made by the first request; never destroyed, since a std::thread still
// running at exit must not be destructed.
AsyncLoader* g_loader = nullptr;

std::unique_ptr<_AsyncStructInfo> takeRequest(AsyncLoader& loader) {
  std::lock_guard<std::mutex> lock(loader.requestMutex);
  if (loader.requests.empty()) return nullptr;
  auto request = std::move(loader.requests.front());
  loader.requests.pop();
  return request;
}

void workerLoop(AsyncLoader& loader, BigFile* reader) {
  for (;;) {
    ge::AutoreleasePool pool;
    std::unique_ptr<_AsyncStructInfo> request;
    {
      std::unique_lock<std::mutex> wake(loader.wakeMutex);
      request = takeRequest(loader);
      if (!request) {
        if (loader.quit) return;
        loader.wakeCondition.wait(wake);
        continue;
      }
    }
    long size = 0;
    reader->readDataByNameForAsync(request->filename.c_str(), &size);
    auto done = std::make_unique<_DataInfo>();
    done->asyncStruct = std::move(request);
    std::lock_guard<std::mutex> lock(loader.completionMutex);
    loader.completions.push(std::move(done));
  }
}

void report(const _AsyncStructInfo& request) {
  if (request.target == nullptr) return;
  if (request.selector != nullptr) {
    const ge::RefPtr<BigFileName> name = ge::RefPtr<BigFileName>::adopt(new BigFileName(request.filename));
    (request.target->*request.selector)(name.get());
  }
  request.target->release();
}

ge::Scheduler* scheduler() { return ge::Director::getInstance()->getScheduler(); }

}  // namespace

void BigFile::loadAllDataToMemForAsync() {
  const Json::Value root = getConfFileRoot();
  if (!root.isObject()) {
    _pendingPreloadCount = 0;
    return;
  }
  const Json::Value::Members names = root.getMemberNames();
  _pendingPreloadCount = static_cast<int>(names.size());
  const auto selector = static_cast<BigFileSelector>(&BigFile::count);
  for (const std::string& member : names) {
    const Json::Value& list = root[member];
    if (!list.isArray()) continue;
    for (const Json::Value& entry : list) {
      if (!entry.isObject() || !entry["name"].isString()) continue;
      const std::string name = entry["name"].asString();
      if (name.find(".mp3") == std::string::npos) loadDataToMemForAsync(name, this, selector);
    }
  }
}

void BigFile::loadDataToMemForAsync(std::string name, ge::Ref* target, BigFileSelector selector) {
  if (cachedLength(name) != 0) {
    if (target != nullptr && selector != nullptr) {
      const ge::RefPtr<BigFileName> object = ge::RefPtr<BigFileName>::adopt(new BigFileName(name));
      (target->*selector)(object.get());
    }
    return;
  }
  if (g_loader == nullptr) g_loader = new AsyncLoader();
  AsyncLoader& loader = *g_loader;
  if (!loader.worker.joinable()) {
    loader.quit = false;
    loader.worker = std::thread(workerLoop, std::ref(loader), this);
  }
  if (loader.pendingRequests == 0) {
    scheduler()->schedule([this](float dt) { loadDataToMemAsyncCallBack(dt); }, this, 0.0f, false, kCallbackKey);
  }
  ++loader.pendingRequests;
  if (target != nullptr) target->retain();
  auto request = std::make_unique<_AsyncStructInfo>();
  *request = {std::move(name), target, selector};
  {
    std::lock_guard<std::mutex> lock(loader.requestMutex);
    loader.requests.push(std::move(request));
  }
  std::lock_guard<std::mutex> wake(loader.wakeMutex);
  loader.wakeCondition.notify_one();
}

void BigFile::loadDataToMemAsyncCallBack(float) {
  if (g_loader == nullptr) return;
  AsyncLoader& loader = *g_loader;
  std::unique_ptr<_DataInfo> done;
  {
    std::lock_guard<std::mutex> lock(loader.completionMutex);
    if (loader.completions.empty()) return;
    done = std::move(loader.completions.front());
    loader.completions.pop();
  }
  report(*done->asyncStruct);
  done.reset();
  if (--loader.pendingRequests == 0) scheduler()->unschedule(kCallbackKey, this);
}

void BigFile::count(ge::Ref*) { --_pendingPreloadCount; }

size_t BigFile::getFinishedPreloadCount() {
  if (g_loader == nullptr) return 0;
  std::lock_guard<std::mutex> lock(g_loader->completionMutex);
  return g_loader->completions.size();
}

void BigFile::shutdownAsyncLoading() {
  if (g_loader == nullptr) return;
  AsyncLoader& loader = *g_loader;
  if (loader.worker.joinable()) {
    {
      std::lock_guard<std::mutex> wake(loader.wakeMutex);
      loader.quit = true;
      loader.wakeCondition.notify_one();
    }
    loader.worker.join();
  }
  // Reports not yet delivered are dropped; their targets are still let go.
  while (!loader.completions.empty()) {
    _AsyncStructInfo& request = *loader.completions.front()->asyncStruct;
    if (request.target != nullptr) request.target->release();
    loader.completions.pop();
  }
  if (loader.pendingRequests > 0 && s_sharedBigFile != nullptr) scheduler()->unschedule(kCallbackKey, s_sharedBigFile);
  loader.pendingRequests = 0;
  loader.quit = false;
}
