// Intrusive reference counting for toolkit objects, and the holder that counts a reference.
#pragma once

#include <atomic>

#include "gx_export.h"

class GX_API Object {
 public:
  Object() : refCount(0) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  void incRef() const { refCount.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last reference goes; a count below zero aborts.
  void decRef() const;
  int getRefCount() const { return refCount.load(std::memory_order_relaxed); }

 private:
  mutable std::atomic<int> refCount;
};

// Holds one counted reference to an Object (or nothing).
template <typename T>
class ref {
 public:
  ref() : ptr_(nullptr) {}
  ref(T* p) : ptr_(p) {  // NOLINT: implicit, as a plain pointer would be
    if (ptr_) ptr_->incRef();
  }
  ref(const ref& other) : ref(other.ptr_) {}
  ref& operator=(const ref& other) {
    if (other.ptr_) other.ptr_->incRef();
    if (ptr_) ptr_->decRef();
    ptr_ = other.ptr_;
    return *this;
  }
  ~ref() {
    if (ptr_) ptr_->decRef();
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_;
};
