#pragma once
// Counted objects: the engine's ownership model.
//
// A Ref starts with one reference owned by whoever made it. `autorelease`
// hands that reference to the current thread's pool, which drops it at the end
// of the frame (main thread) or when the pool goes out of scope (workers).
// Game classes use the two-step factory `createRef<T>(args...)`.

#include <cstddef>
#include <new>
#include <utility>

namespace ge {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  // Inline: every frame retains and releases each running node and action
  // once, so a call here is paid per node; only the failed checks are out of line.
  void retain() {
    if (_referenceCount == 0) [[unlikely]] refuseRetain();
    ++_referenceCount;
  }
  // Drops one reference; deletes the object when none is left. Releasing an
  // object that has no reference left is a programmer error (asserted).
  void release() {
    if (_referenceCount <= _autoreleaseCount) [[unlikely]] refuseRelease();
    if (--_referenceCount == 0) delete this;
  }
  // Hands one reference to the current thread's autorelease pool.
  Ref* autorelease();
  unsigned getReferenceCount() const { return _referenceCount; }

 protected:
  Ref() = default;

 private:
  friend class AutoreleasePool;
  static void refuseRetain();
  void refuseRelease() const;
  unsigned _referenceCount = 1;
  // References held by autorelease pools: dropping the count to zero while a
  // pool still holds one is an over-release caught at the release, not later.
  unsigned _autoreleaseCount = 0;
};

// Two-step factory: allocate without throwing, run `init(args...)`, hand the
// object to the autorelease pool. On a failed init the object is destroyed and
// nothing is returned; nothing also when the allocation fails.
template <class T, class... Args>
T* createRef(Args&&... args) {
  T* object = new (std::nothrow) T();
  if (object == nullptr) return nullptr;
  if (!object->init(std::forward<Args>(args)...)) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

// An owning handle: retains on copy and assignment, releases on destruction.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : _p(p) {
    if (_p) _p->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o._p) {}
  RefPtr(RefPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
  ~RefPtr() {
    if (_p) _p->release();
  }
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(_p, o._p);
    return *this;
  }
  // Takes over a reference the caller already owns (no retain).
  static RefPtr adopt(T* p) {
    RefPtr r;
    r._p = p;
    return r;
  }
  void reset(T* p = nullptr) { *this = RefPtr(p); }
  T* get() const { return _p; }
  T* operator->() const { return _p; }
  T& operator*() const { return *_p; }
  explicit operator bool() const { return _p != nullptr; }
  bool operator==(const RefPtr& o) const { return _p == o._p; }
  bool operator==(const T* p) const { return _p == p; }

 private:
  T* _p = nullptr;
};

}  // namespace ge
