#include "resources/TextureCache.h"

#include <SDL_thread.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "resources/FileUtils.h"
#include "resources/Texture2D.h"

namespace ge {
namespace {

// Null when the file is missing or empty. The bytes go to the decoder as
// read: a launch's pictures are megabytes.
Data readBytes(const std::string& path) { return FileUtils::getInstance()->getDataFromFile(path); }

void runOnMainThread(std::function<void()> fn) {
  Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
}

// The processors this process may run on: fewer than the machine has when
// it is pinned to some of them.
unsigned usableProcessors() {
#ifdef __linux__
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
  return std::thread::hardware_concurrency();
}

// PNG decoding is the bulk of a launch; a few workers share it, leaving a
// processor to the main thread, which draws the first screens meanwhile.
unsigned workerCount() {
  const unsigned processors = usableProcessors();
  return std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 4u);
}

}  // namespace

TextureCache* TextureCache::getInstance() {
  static TextureCache instance;
  return &instance;
}

void TextureCache::resetForTests() {
  TextureCache* cache = getInstance();
  cache->cancelPendingRequests();
  cache->_textures.clear();
  cache->_holding = false;
  cache->_decodeOnMainThread = false;
}

void TextureCache::cancelPendingRequests() {
  stopWorkers();
  {
    std::lock_guard lock(_mutex);
    _jobs.clear();
    _done.clear();
    _nextToDeliver = 0;
    _nextOrder = 0;
    _inFlight = 0;
    _quit = false;
    ++_generation;
  }
  std::map<std::string, std::vector<Callback>> pending;
  pending.swap(_pending);
}

TextureCache::~TextureCache() { stopWorkers(); }

Texture2D* TextureCache::addImage(const std::string& path) {
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
  if (Texture2D* cached = getTextureForKey(fullPath)) return cached;
  const Data bytes = readBytes(path);
  if (bytes.isNull()) {
    logAt(LogPriority::Error, "TEXTURE", "cannot read %s", path.c_str());
    return nullptr;
  }
  Texture2D* texture = Texture2D::createWithImageData(bytes.getBytes(), bytes.getSize(), fullPath);
  if (texture != nullptr) _textures[fullPath] = texture;
  return texture;
}

void TextureCache::addImageAsync(const std::string& path, Callback callback) {
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
  if (RefPtr<Texture2D> cached = getTextureForKey(fullPath)) {
    unsigned generation = _generation;
    runOnMainThread([this, generation, cached, callback = std::move(callback)] {
      if (generation == _generation && callback) callback(cached.get());
    });
    return;
  }
  auto pending = _pending.find(fullPath);
  if (pending != _pending.end()) {
    pending->second.push_back(std::move(callback));
    return;
  }
  Data bytes = readBytes(path);
  if (bytes.isNull()) logAt(LogPriority::Error, "TEXTURE", "cannot read %s", path.c_str());
  _pending[fullPath].push_back(std::move(callback));
  {
    std::lock_guard lock(_mutex);
    _jobs.push_back(Job{_nextOrder++, fullPath, std::move(bytes)});
    ++_inFlight;
  }
  startWorkers();
  _wake.notify_one();
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
  GE_EXPECT(texture != nullptr, "TextureCache::addTexture needs a texture");
  _textures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
  auto found = _textures.find(path);
  if (found == _textures.end()) {
    found = _textures.find(FileUtils::getInstance()->fullPathForFilename(path));
    if (found == _textures.end()) return nullptr;
  }
  return found->second.get();
}

void TextureCache::removeTextureForKey(const std::string& path) {
  if (_textures.erase(path) == 0) _textures.erase(FileUtils::getInstance()->fullPathForFilename(path));
}

void TextureCache::removeAllTextures() { _textures.clear(); }

void TextureCache::startWorkers() {
  if (!_workers.empty() || _decodeOnMainThread) return;
  for (unsigned i = workerCount(); i > 0; --i) {
    _workers.emplace_back([this] {
      workerLoop();
      // SDL keeps the text of an undecodable picture's error per thread; a
      // thread SDL did not make must hand it back itself.
      SDL_TLSCleanup();
    });
  }
}

void TextureCache::stopWorkers() {
  if (_workers.empty()) return;
  {
    std::lock_guard lock(_mutex);
    _quit = true;
  }
  _wake.notify_all();
  for (std::thread& worker : _workers) worker.join();
  _workers.clear();
}

void TextureCache::workerLoop() {
  for (;;) {
    Job job;
    unsigned generation = 0;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _quit || !_jobs.empty(); });
      if (_quit) return;
      job = std::move(_jobs.front());
      _jobs.pop_front();
      generation = _generation;
    }
    decodeJob(std::move(job), generation);
  }
}

void TextureCache::decodeJob(Job job, unsigned generation) {
  // A missing file was logged on the main thread already; it still completes, with null.
  Image image = job.bytes.isNull() ? Image() : Image::decode(job.bytes.getBytes(), job.bytes.getSize(), job.fullPath);
  job.bytes.clear();
  bool deliverable = false;
  {
    std::lock_guard lock(_mutex);
    _done.emplace(job.order, Done{std::move(job.fullPath), std::move(image)});
    deliverable = job.order == _nextToDeliver;
  }
  // Only the decode that closes the gap at the front has anything to
  // deliver; a later one is delivered with it.
  if (deliverable) {
    runOnMainThread([this, generation] {
      if (generation == _generation) deliverCompleted();
    });
  }
  {
    std::lock_guard lock(_mutex);
    if (_inFlight > 0) --_inFlight;
  }
  _idle.notify_all();
}

size_t TextureCache::decodeQueued(std::chrono::steady_clock::time_point until) {
  size_t decoded = 0;
  for (;;) {
    Job job;
    unsigned generation = 0;
    {
      std::lock_guard lock(_mutex);
      if (_jobs.empty()) return decoded;
      job = std::move(_jobs.front());
      _jobs.pop_front();
      generation = _generation;
    }
    decodeJob(std::move(job), generation);
    ++decoded;
    if (std::chrono::steady_clock::now() >= until) return decoded;
  }
}

void TextureCache::holdCompletions(bool hold) {
  if (hold == _holding) return;
  _holding = hold;
  if (hold) return;
  // The completions that arrived while held were posted and skipped: ask again.
  const unsigned generation = _generation;
  runOnMainThread([this, generation] {
    if (generation == _generation) deliverCompleted();
  });
}

void TextureCache::waitForDecodes() {
  if (_decodeOnMainThread) decodeQueued(std::chrono::steady_clock::time_point::max());
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] { return _inFlight == 0; });
}

// Every completion that has arrived, not only the one this call was posted
// for: a call lost with a reset Director's queue is then made up by the next.
void TextureCache::deliverCompleted() {
  if (_holding) return;
  std::vector<Done> done;
  {
    std::lock_guard lock(_mutex);
    for (auto next = _done.begin(); next != _done.end() && next->first == _nextToDeliver; next = _done.erase(next)) {
      done.push_back(std::move(next->second));
      ++_nextToDeliver;
    }
  }
  for (Done& item : done) {
    Texture2D* texture = nullptr;
    if (!item.image.isNull()) {
      texture = Texture2D::createWithImage(std::move(item.image), item.fullPath);
      if (texture != nullptr) _textures[item.fullPath] = texture;
    }
    finish(item.fullPath, texture);
  }
}

void TextureCache::finish(const std::string& fullPath, Texture2D* texture) {
  auto pending = _pending.find(fullPath);
  if (pending == _pending.end()) return;
  std::vector<Callback> callbacks = std::move(pending->second);
  _pending.erase(pending);
  RefPtr<Texture2D> keep = texture;  // a callback may empty the cache
  for (Callback& callback : callbacks) {
    if (callback) callback(texture);
  }
}

}  // namespace ge
