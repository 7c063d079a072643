/*
 * Sorts errno values into write-refused or not, and builds the message of a range error from the
 * offending value and its bounds.
 */
#include "util/errors.h"

#include <cerrno>

namespace orvanel {

bool IsReadOnlyError(int os_error) {
  return os_error == EACCES || os_error == EPERM || os_error == EROFS;
}

void ThrowOutOfRange(const std::string& what, long long value, long long low,
                     long long high) {
  throw RangeError(what + " " + std::to_string(value) + " is outside " +
                   std::to_string(low) + ".." + std::to_string(high));
}

}  // namespace orvanel
