/*
 * Reports the reference-count misuse that the inline checks catch, and hands references to the
 * current pool.
 */
#include "core/Ref.h"

#include "core/AutoreleasePool.h"
#include "core/Log.h"

namespace ge {

Ref::~Ref() = default;

void Ref::refuseRetain() { GE_EXPECT(false, "retain of an object that has no reference left"); }

void Ref::refuseRelease() const {
  GE_EXPECT(_referenceCount > 0, "release of an object that has no reference left");
  // Count 1 with 1 pooled passes the check above but fails here: that reference is the pool's to
  // drop.
  GE_EXPECT(_referenceCount > _autoreleaseCount,
            "over-release: the object's last references belong to an autorelease pool");
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().addObject(this);
  return this;
}

}  // namespace ge
