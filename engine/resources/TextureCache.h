#pragma once
// The process's textures by full path, shared by every sprite that shows them.
//
// addImage decodes at once; addImageAsync reads the bytes through FileUtils on
// the calling (main) thread, so archive hooks apply, decodes them on a few
// worker threads, and makes the texture and runs the callbacks on the main
// thread through the Director's scheduler, in the order they were asked for:
// a picture that finishes early waits for those asked for before it, so
// callers see the same order however the workers share the work. A callback never runs inside the call that
// asked for it, even for a picture that is already cached: callers count their
// requests after making them. A path asked for again while it is being decoded
// is decoded once and every callback gets the same texture.
//
// Memory follows what the screens show, not what was asked for: pictures
// nothing but the cache holds (no sprite, frame or screen) are kept up to a
// budget, beyond which those used longest ago are dropped and read again
// when next asked for. A request without a callback only readies a picture
// for later, so it is not decoded while pictures readied that way and not
// yet used fill the budget.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Ref.h"
#include "resources/Data.h"
#include "resources/Image.h"

namespace ge {

class Texture2D;

class TextureCache {
 public:
  using Callback = std::function<void(Texture2D*)>;

  static TextureCache* getInstance();
  // Stops the workers, drops every texture and every pending request (their
  // callbacks never run).
  static void resetForTests();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null when the file is missing or cannot be decoded (logged "TEXTURE: ...").
  Texture2D* addImage(const std::string& path);
  // `callback` may be empty. A missing or undecodable file calls back with null.
  void addImageAsync(const std::string& path, Callback callback);
  // Caches a texture made elsewhere under `key`.
  void addTexture(Texture2D* texture, const std::string& key);

  Texture2D* getTextureForKey(const std::string& path) const;
  void removeTextureForKey(const std::string& path);
  void removeAllTextures();
  size_t getTextureCount() const { return _textures.size(); }
  // The bytes of pixels the cache may keep for nothing but itself.
  void setIdleBudget(size_t bytes);
  size_t getIdleBudget() const { return _idleBudget; }
  // The pixels of every texture cached, and of those nothing else holds.
  size_t getCachedBytes() const;
  size_t getIdleBytes() const;
  // Asynchronous requests not yet called back.
  size_t getPendingCount() const { return _pending.size(); }
  // Stops the workers and drops every pending request: their callbacks never
  // run and are destroyed here, with whatever they hold. For a host taking
  // the game down, so that the screens a callback keeps alive go while the
  // engine is whole. Main thread only; later requests start new workers.
  void cancelPendingRequests();
  // Blocks until every decode asked for so far has finished and its
  // completion is queued for the main thread, so that the next frame delivers
  // it. A host that steps frames at a fixed rate calls this before each frame
  // to make the frame of every callback independent of the workers' speed.
  void waitForDecodes();
  // While held, finished decodes wait in their queue and no callback runs;
  // releasing delivers them in the next frame. With waitForDecodes a host
  // decides exactly which frame delivers what (its first frame, say, shows
  // the first scene before any picture has arrived). Main thread only.
  void holdCompletions(bool hold);
  // Where there are no threads (a page that is not cross-origin isolated)
  // the decodes wait in their queue for the main thread instead, which
  // takes them in slices with decodeQueued between frames; waitForDecodes
  // then decodes every one still queued. Main thread only.
  void decodeOnMainThread(bool on) { _decodeOnMainThread = on; }
  // Decodes queued pictures on the calling thread, in the order asked for,
  // until one finishes at or after `until` or none is left; returns how many.
  size_t decodeQueued(std::chrono::steady_clock::time_point until);

 private:
  TextureCache() = default;
  struct Entry {
    RefPtr<Texture2D> texture;
    size_t bytes = 0;
    // Decoded for a request without a callback and not asked for since:
    // these bytes count against what such requests may still decode.
    size_t readiedBytes = 0;
    // When last asked for: the order of dropping, and the frame in which a
    // caller may still hold it without a reference.
    mutable uint64_t lastUse = 0;
    mutable uint64_t lastFrame = 0;
  };
  struct Job {
    uint64_t order;
    std::string fullPath;
    Data bytes;
    bool readying = false;  // no callback when asked for
    size_t claimedBytes = 0;
  };
  struct Done {
    std::string fullPath;
    Image image;
    Data skippedBytes;  // a readying request not decoded: no room
    bool skipped = false;
    size_t readiedBytes = 0;  // counted in _readiedBytes until delivered
  };
  void startWorkers();
  void stopWorkers();
  void workerLoop();
  struct Admission {
    bool skipped = false;      // readying, and no room
    size_t readiedBytes = 0;  // readying, and counted in _readiedBytes
  };
  Admission admit(const Job& job);  // under _mutex
  void decodeJob(Job job, unsigned generation, Admission admission);
  void deliverCompleted();
  void finish(const std::string& fullPath, Texture2D* texture);
  Texture2D* keep(const std::string& fullPath, Texture2D* texture, size_t readiedBytes);
  void touch(const Entry& entry) const;
  void claim(Entry& entry);
  std::map<std::string, Entry>::iterator findEntry(const std::string& path);
  void forget(std::map<std::string, Entry>::iterator entry);
  void trimToBudget();
  bool roomToReady(const Job& job);  // under _mutex

  std::map<std::string, Entry> _textures;  // main thread only
  size_t _idleBudget = size_t{64} << 20;
  mutable uint64_t _useClock = 0;
  // Bytes decoded (or being decoded) for readying requests and not asked
  // for since; paths a callback waits on. Guarded by _mutex.
  size_t _readiedBytes = 0;
  std::set<std::string> _wanted;
  std::map<std::string, std::vector<Callback>> _pending;  // main thread only
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Job> _jobs;  // guarded by _mutex
  // Finished decodes by the order they were asked for; delivered from
  // _nextToDeliver on, without gaps. Guarded by _mutex.
  std::map<uint64_t, Done> _done;
  uint64_t _nextOrder = 0;      // main thread only
  uint64_t _nextToDeliver = 0;  // guarded by _mutex
  // Jobs queued whose completion is not yet posted to the main thread.
  size_t _inFlight = 0;   // guarded by _mutex
  std::condition_variable _idle;
  bool _holding = false;  // main thread only
  bool _decodeOnMainThread = false;
  bool _quit = false;     // guarded by _mutex
  std::vector<std::thread> _workers;
  // Bumped by resetForTests: completions queued before it are ignored. Read
  // by the workers under _mutex.
  unsigned _generation = 0;
};

}  // namespace ge
