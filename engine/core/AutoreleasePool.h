#pragma once
// Per-thread autorelease pools. The main thread's base pool is drained by the
// Director at the end of every frame; a worker thread makes its own pool on
// its stack (RAII) and everything autoreleased on it lands there.

#include <cstddef>
#include <vector>

namespace ge {

class Ref;

class AutoreleasePool {
 public:
  // Pushes itself as the current pool of the calling thread.
  AutoreleasePool();
  // Drains and pops itself.
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

  void addObject(Ref* object);
  // Releases every object once, in order of arrival.
  void clear();
  bool contains(const Ref* object) const;
  size_t size() const { return _objects.size(); }

  // The innermost pool of the calling thread (the thread's base pool when none was made).
  static AutoreleasePool& current();

 private:
  std::vector<Ref*> _objects;
  bool _clearing = false;
};

}  // namespace ge
