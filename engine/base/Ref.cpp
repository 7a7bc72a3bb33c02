/*
 * Counts references and deletes an object when its last one is dropped. The pool keeps raw
 * pointers and owes one release for each time an object was added.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    refCount_.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes visible to the destructor.
    uint32_t before = refCount_.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 0) {
        std::fprintf(stderr, "engine: release of an object with no references\n");
        std::abort();
    }
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    objects_.push_back(object);
}

void AutoreleasePool::clear() {
    // A destructor run below may autorelease more objects; swapping first keeps that push_back
    // from invalidating the loop.
    std::vector<Ref*> releasing;
    releasing.swap(objects_);
    for (Ref* object : releasing) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
