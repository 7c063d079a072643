// Overflow-checked signed 32-bit arithmetic.
//
// Scores, sureties and rule strengths are signed 32-bit values, and the
// program treats leaving that range as an error rather than wrapping
// around: each helper returns the exact result or raises OverflowError
// naming the operation and its operands.
#ifndef ORVANEL_BRAIN_UTIL_CHECKED_INT_H_
#define ORVANEL_BRAIN_UTIL_CHECKED_INT_H_

#include <cstdint>

namespace orvanel {

// Returns a + b; raises OverflowError when the sum leaves int32.
int32_t CheckedAdd(int32_t a, int32_t b);

// Returns a * b; raises OverflowError when the product leaves int32.
int32_t CheckedMul(int32_t a, int32_t b);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_CHECKED_INT_H_
