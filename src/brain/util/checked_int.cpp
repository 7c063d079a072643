/*
 * Detects 32-bit overflow with compiler builtins and turns it into an exception through one shared
 * thrower.
 */
#include "util/checked_int.h"

#include <string>

#include "util/errors.h"

namespace orvanel {

namespace {

[[noreturn]] void ThrowOverflow(const char* op, int32_t a, int32_t b) {
  throw OverflowError("integer overflow: " + std::to_string(a) + " " + op +
                      " " + std::to_string(b) + " is outside the 32-bit range");
}

}  // namespace

int32_t CheckedAdd(int32_t a, int32_t b) {
  int32_t result;
  // The builtin returns true on overflow, so 2147483647 + 1 throws before the wrapped result can
  // be returned.
  if (__builtin_add_overflow(a, b, &result)) ThrowOverflow("+", a, b);
  return result;
}

int32_t CheckedMul(int32_t a, int32_t b) {
  int32_t result;
  if (__builtin_mul_overflow(a, b, &result)) ThrowOverflow("*", a, b);
  return result;
}

}  // namespace orvanel
