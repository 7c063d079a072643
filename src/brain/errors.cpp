#include "errors.h"

namespace orvanel {

void ThrowOutOfRange(const std::string& what, long long value, long long low,
                     long long high) {
  throw RangeError(what + " " + std::to_string(value) + " is outside " +
                   std::to_string(low) + ".." + std::to_string(high));
}

}  // namespace orvanel
