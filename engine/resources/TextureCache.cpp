#include "resources/TextureCache.h"

#include <SDL_thread.h>
#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <limits>
#include <optional>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "resources/ClaimedSize.h"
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

// Where the process has one processor, the decode worker shares it with the
// main thread (a phone's one free core, a pinned run) and gives way to it:
// the frame on show is drawn first, and the gun pictures asked for in the
// background fill the time between frames. With more processors the worker
// has one of its own and keeps the usual priority: a lowered one would let
// other programs' threads starve it, and the pictures a screen waits for
// with it. The niceness is the one phones give background work; Linux
// applies it per thread.
void giveWayToTheMainThreadOnOneProcessor() {
#ifdef __linux__
  constexpr int kBackgroundNiceness = 10;
  if (usableProcessors() > 1) return;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNiceness);
#endif
}

size_t pixelBytes(const Texture2D* texture) {
  return static_cast<size_t>(texture->getPixelsWide()) * static_cast<size_t>(texture->getPixelsHigh()) * 4;
}

// What decoding the bytes would cost, from their header. A claim no file of
// their size can hold costs nothing: the decoder refuses it at once and says so.
size_t claimedPixelBytes(const Data& bytes) {
  if (bytes.isNull()) return 0;
  std::optional<detail::ClaimedSize> claim = detail::claimedPngSize(bytes.getBytes(), bytes.getSize());
  if (!claim) claim = detail::claimedJpegSize(bytes.getBytes(), bytes.getSize());
  if (!claim || !claim->possible) return 0;
  const uint64_t size = uint64_t{claim->width} * claim->height * 4;
  return static_cast<size_t>(std::min<uint64_t>(size, std::numeric_limits<size_t>::max()));
}

uint64_t currentFrame() { return Director::getInstance()->getTotalFrames(); }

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
  std::lock_guard lock(cache->_mutex);
  cache->_readiedBytes = 0;
  cache->_idleBudget = size_t{64} << 20;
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
    _wanted.clear();
    // Only what was delivered still counts: the decodes under way are gone.
    _readiedBytes = 0;
    for (const auto& [path, entry] : _textures) _readiedBytes += entry.readiedBytes;
  }
  std::map<std::string, std::vector<Callback>> pending;
  pending.swap(_pending);
}

TextureCache::~TextureCache() { stopWorkers(); }

Texture2D* TextureCache::addImage(const std::string& path) {
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
  if (auto cached = findEntry(fullPath); cached != _textures.end()) {
    claim(cached->second);
    touch(cached->second);
    return cached->second.texture.get();
  }
  trimToBudget();
  const Data bytes = readBytes(path);
  if (bytes.isNull()) {
    logAt(LogPriority::Error, "TEXTURE", "cannot read %s", path.c_str());
    return nullptr;
  }
  Texture2D* texture = Texture2D::createWithImageData(bytes.getBytes(), bytes.getSize(), fullPath);
  return texture != nullptr ? keep(fullPath, texture, 0) : nullptr;
}

void TextureCache::addImageAsync(const std::string& path, Callback callback) {
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
  if (auto entry = findEntry(fullPath); entry != _textures.end()) {
    if (callback) claim(entry->second);
    touch(entry->second);
    RefPtr<Texture2D> cached = entry->second.texture;
    unsigned generation = _generation;
    runOnMainThread([this, generation, cached, callback = std::move(callback)] {
      if (generation == _generation && callback) callback(cached.get());
    });
    return;
  }
  auto pending = _pending.find(fullPath);
  if (pending != _pending.end()) {
    if (callback) {
      std::lock_guard lock(_mutex);
      _wanted.insert(fullPath);
    }
    pending->second.push_back(std::move(callback));
    return;
  }
  Data bytes = readBytes(path);
  if (bytes.isNull()) logAt(LogPriority::Error, "TEXTURE", "cannot read %s", path.c_str());
  const bool readying = !callback;
  const size_t claimed = readying ? claimedPixelBytes(bytes) : 0;
  _pending[fullPath].push_back(std::move(callback));
  {
    std::lock_guard lock(_mutex);
    _jobs.push_back(Job{_nextOrder++, fullPath, std::move(bytes), readying, claimed});
    ++_inFlight;
  }
  startWorkers();
  _wake.notify_one();
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
  GE_EXPECT(texture != nullptr, "TextureCache::addTexture needs a texture");
  keep(key, texture, 0);
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
  auto found = _textures.find(path);
  if (found == _textures.end()) {
    found = _textures.find(FileUtils::getInstance()->fullPathForFilename(path));
    if (found == _textures.end()) return nullptr;
  }
  touch(found->second);
  return found->second.texture.get();
}

std::map<std::string, TextureCache::Entry>::iterator TextureCache::findEntry(const std::string& path) {
  auto found = _textures.find(path);
  return found != _textures.end() ? found : _textures.find(FileUtils::getInstance()->fullPathForFilename(path));
}

void TextureCache::removeTextureForKey(const std::string& path) {
  if (auto found = findEntry(path); found != _textures.end()) forget(found);
}

void TextureCache::removeAllTextures() {
  while (!_textures.empty()) forget(_textures.begin());
}

void TextureCache::setIdleBudget(size_t bytes) {
  {
    std::lock_guard lock(_mutex);
    _idleBudget = bytes;
  }
  trimToBudget();
}

size_t TextureCache::getCachedBytes() const {
  size_t bytes = 0;
  for (const auto& [path, entry] : _textures) bytes += entry.bytes;
  return bytes;
}

size_t TextureCache::getIdleBytes() const {
  size_t bytes = 0;
  for (const auto& [path, entry] : _textures) bytes += entry.texture->getReferenceCount() == 1 ? entry.bytes : 0;
  return bytes;
}

Texture2D* TextureCache::keep(const std::string& fullPath, Texture2D* texture, size_t readiedBytes) {
  Entry& entry = _textures[fullPath];
  claim(entry);
  entry.texture = texture;
  entry.bytes = pixelBytes(texture);
  entry.readiedBytes = readiedBytes;
  touch(entry);
  return texture;
}

void TextureCache::touch(const Entry& entry) const {
  entry.lastUse = ++_useClock;
  entry.lastFrame = currentFrame();
}

void TextureCache::claim(Entry& entry) {
  if (entry.readiedBytes == 0) return;
  std::lock_guard lock(_mutex);
  _readiedBytes -= entry.readiedBytes;
  entry.readiedBytes = 0;
}

void TextureCache::forget(std::map<std::string, Entry>::iterator entry) {
  claim(entry->second);
  _textures.erase(entry);
}

// Only pictures nothing else holds are dropped, those used longest ago
// first, and none asked for in this frame: a caller may hold it still
// without having taken a reference yet.
void TextureCache::trimToBudget() {
  const uint64_t frame = currentFrame();
  std::vector<std::map<std::string, Entry>::iterator> idle;
  size_t idleBytes = 0;
  for (auto entry = _textures.begin(); entry != _textures.end(); ++entry) {
    if (entry->second.texture->getReferenceCount() != 1 || entry->second.lastFrame == frame) continue;
    idle.push_back(entry);
    idleBytes += entry->second.bytes;
  }
  if (idleBytes <= _idleBudget) return;
  std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.lastUse < b->second.lastUse; });
  for (auto entry : idle) {
    if (idleBytes <= _idleBudget) break;
    idleBytes -= entry->second.bytes;
    forget(entry);
  }
}

bool TextureCache::roomToReady(const Job& job) { return _readiedBytes + job.claimedBytes <= _idleBudget; }

void TextureCache::startWorkers() {
  if (!_workers.empty() || _decodeOnMainThread) return;
  for (unsigned i = workerCount(); i > 0; --i) {
    _workers.emplace_back([this] {
      giveWayToTheMainThreadOnOneProcessor();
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
    Admission admission;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _quit || !_jobs.empty(); });
      if (_quit) return;
      job = std::move(_jobs.front());
      _jobs.pop_front();
      generation = _generation;
      admission = admit(job);
    }
    decodeJob(std::move(job), generation, admission);
  }
}

// Decided as the job leaves the queue, so that requests get room in the
// order they were made however many take them.
TextureCache::Admission TextureCache::admit(const Job& job) {
  Admission admission;
  if (!job.readying || _wanted.count(job.fullPath) != 0) return admission;
  if (roomToReady(job)) {
    admission.readiedBytes = job.claimedBytes;
    _readiedBytes += job.claimedBytes;
  } else {
    admission.skipped = true;
  }
  return admission;
}

void TextureCache::decodeJob(Job job, unsigned generation, Admission admission) {
  // A missing file was logged on the main thread already; it still completes, with null.
  Image image;
  Data kept;
  if (admission.skipped) {
    kept = std::move(job.bytes);
  } else if (!job.bytes.isNull()) {
    image = Image::decode(job.bytes.getBytes(), job.bytes.getSize(), job.fullPath);
  }
  job.bytes.clear();
  bool deliverable = false;
  {
    std::lock_guard lock(_mutex);
    _done.emplace(job.order, Done{std::move(job.fullPath), std::move(image), std::move(kept), admission.skipped,
                                  admission.readiedBytes});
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
    Admission admission;
    {
      std::lock_guard lock(_mutex);
      if (_jobs.empty()) return decoded;
      job = std::move(_jobs.front());
      _jobs.pop_front();
      generation = _generation;
      admission = admit(job);
    }
    decodeJob(std::move(job), generation, admission);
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
    auto pending = _pending.find(item.fullPath);
    const bool awaited = pending != _pending.end() &&
                         std::any_of(pending->second.begin(), pending->second.end(), [](const Callback& c) { return !!c; });
    Texture2D* texture = nullptr;
    if (item.skipped && awaited && !item.skippedBytes.isNull()) {
      // Asked for with a callback after the worker passed it over.
      texture = Texture2D::createWithImageData(item.skippedBytes.getBytes(), item.skippedBytes.getSize(), item.fullPath);
    } else if (!item.image.isNull()) {
      texture = Texture2D::createWithImage(std::move(item.image), item.fullPath);
    }
    size_t readied = item.readiedBytes;
    if (readied != 0 && (awaited || texture == nullptr)) {
      std::lock_guard lock(_mutex);
      _readiedBytes -= readied;
      readied = 0;
    }
    {
      std::lock_guard lock(_mutex);
      _wanted.erase(item.fullPath);
    }
    if (texture != nullptr) keep(item.fullPath, texture, readied);
    finish(item.fullPath, texture);
  }
  if (!done.empty()) trimToBudget();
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
