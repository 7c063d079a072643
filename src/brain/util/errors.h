// The few kinds of error the brain raises.
//
// Orvanel reports failures as exceptions of three kinds, each a
// std::runtime_error whose message says what went wrong and where:
//
//   RangeError     an index outside its range (a sentence position beyond
//                  30, a word id outside 1..5000, a template reference
//                  outside 1..30). Only damaged files can cause one.
//   OverflowError  signed 32-bit arithmetic that left its range.
//   IoError        a file operation that failed; the message names the
//                  file and the operation.
//
// ConversionError is raised by the decimal text conversion the windows use
// for the ID box. All four derive from OrvanelError, so a front end can
// catch the program's own errors in one place.
//
// The operations that absorb failures instead (dictionary load and save,
// the history store) say so in their own header comments.
#ifndef ORVANEL_BRAIN_UTIL_ERRORS_H_
#define ORVANEL_BRAIN_UTIL_ERRORS_H_

#include <stdexcept>
#include <string>

namespace orvanel {

class OrvanelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RangeError : public OrvanelError {
 public:
  using OrvanelError::OrvanelError;
};

class OverflowError : public OrvanelError {
 public:
  using OrvanelError::OrvanelError;
};

class IoError : public OrvanelError {
 public:
  // `os_error` is the errno value behind the failure, 0 when none.
  explicit IoError(const std::string& message, int os_error = 0)
      : OrvanelError(message), os_error_(os_error) {}

  int os_error() const { return os_error_; }

 private:
  int os_error_;
};

class ConversionError : public OrvanelError {
 public:
  using OrvanelError::OrvanelError;
};

// True for the operating system's errors that mean "you may not write
// here": a read-only file system, or missing permission.
bool IsReadOnlyError(int os_error);

// Raises a RangeError "<what> <value> is outside <low>..<high>".
[[noreturn]] void ThrowOutOfRange(const std::string& what, long long value,
                                  long long low, long long high);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_ERRORS_H_
