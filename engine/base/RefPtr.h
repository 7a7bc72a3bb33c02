/*
 * Holds one counted reference for as long as the pointer is set. Raw-pointer construction and
 * assignment add a reference of their own, while moves hand over the existing one without touching
 * the count.
 */
#pragma once
// Owning smart pointer for Ref objects: retains on copy and assignment, releases on destruction.
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    // Does not adopt the creator's reference: wrapping a fresh new T leaves the count at 2.
    RefPtr(T* object) : ptr_(object) {
        if (ptr_) ptr_->retain();
    }  // NOLINT: implicit by design
    RefPtr(const RefPtr& other) : RefPtr(other.ptr_) {}
    RefPtr(RefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) { return *this = other.ptr_; }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            reset();
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        // Retaining before reset() keeps self-assignment from deleting an object whose sole
        // reference is this one.
        if (object) object->retain();
        reset();
        ptr_ = object;
        return *this;
    }

    void reset() {
        // The member is null before release() runs, so a destructor that reaches back here finds
        // no stale pointer.
        if (ptr_) std::exchange(ptr_, nullptr)->release();
    }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const RefPtr& other) const { return ptr_ == other.ptr_; }
    bool operator==(const T* other) const { return ptr_ == other; }

private:
    T* ptr_ = nullptr;
};

}  // namespace engine
