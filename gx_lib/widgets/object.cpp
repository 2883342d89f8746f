/*
 * Gives up a reference and destroys the object when the count reaches zero.
 */
#include "object.h"

#include <cstdio>
#include <cstdlib>

Object::~Object() {}

void Object::decRef() const {
  // Acquire-release ordering lets the deleting thread see what other holders wrote before they let
  // go.
  const int left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    delete this;
  } else if (left < 0) {
    std::fputs("Internal error: Object reference count < 0!\n", stderr);
    std::abort();
  }
}
