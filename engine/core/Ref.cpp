/*
 * Keeps an object's reference count and deletes the object when the last reference goes.
 */
#include "core/Ref.h"

#include "core/AutoreleasePool.h"
#include "core/Log.h"

namespace ge {

Ref::~Ref() = default;

void Ref::retain() {
  GE_EXPECT(_referenceCount > 0, "retain of an object that has no reference left");
  ++_referenceCount;
}

void Ref::release() {
  GE_EXPECT(_referenceCount > 0, "release of an object that has no reference left");
  // With a count of 2 and one pooled, a first release passes; a second fails, as 1 > 1 is false.
  GE_EXPECT(_referenceCount > _autoreleaseCount,
            "over-release: the object's last references belong to an autorelease pool");
  if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().addObject(this);
  return this;
}

}  // namespace ge
