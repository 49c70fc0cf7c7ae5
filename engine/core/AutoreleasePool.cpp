#include "core/AutoreleasePool.h"

#include <algorithm>

#include "core/Log.h"
#include "core/Ref.h"

namespace ge {
namespace {

std::vector<AutoreleasePool*>& poolStack() {
  thread_local std::vector<AutoreleasePool*> stack;
  return stack;
}

}  // namespace

AutoreleasePool::AutoreleasePool() { poolStack().push_back(this); }

AutoreleasePool::~AutoreleasePool() {
  clear();
  auto& stack = poolStack();
  GE_EXPECT(!stack.empty() && stack.back() == this, "autorelease pools must end in reverse order");
  stack.pop_back();
}

void AutoreleasePool::addObject(Ref* object) {
  GE_EXPECT(object != nullptr, "autorelease of null");
  ++object->_autoreleaseCount;
  _objects.push_back(object);
}

void AutoreleasePool::clear() {
  // Releasing may autorelease more objects into this pool; they are released too.
  _clearing = true;
  while (!_objects.empty()) {
    std::vector<Ref*> batch;
    batch.swap(_objects);
    for (Ref* object : batch) {
      --object->_autoreleaseCount;
      object->release();
    }
  }
  _clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

AutoreleasePool& AutoreleasePool::current() {
  auto& stack = poolStack();
  if (stack.empty()) {
    // The thread's base pool, made on first use; it drains when the thread ends.
    thread_local AutoreleasePool base;
    if (stack.empty()) stack.push_back(&base);
  }
  return *stack.back();
}

}  // namespace ge
