// Breaking file operations on purpose, for the reliability tests.
//
// The tests run as root, for whom permission bits stop nothing, so a
// read-only file, a full disk or a failing device is simulated through the
// brain's I/O fault hook (SetIoFaultHook in record_file.h): the hook is
// asked before each file operation and makes it fail as an I/O error would.
//
// ScopedIoFault fails one operation on one file, from a chosen occurrence
// on, for as long as the object lives. Files are named by the last part of
// their path, so "orvanel.dic" and its temporary "orvanel.dic.tmp" are told
// apart. Only one hook exists per process: keep one ScopedIoFault alive at
// a time.
#ifndef ORVANEL_TESTS_RELIABILITY_FAULT_INJECTION_H_
#define ORVANEL_TESTS_RELIABILITY_FAULT_INJECTION_H_

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>

#include "files/record_file.h"

namespace orvanel::testing {

class ScopedIoFault {
 public:
  // Fails every `operation` ("open", "read", "write", "size", "sync",
  // "rename", "close") on the file called `name`, after letting the first
  // `let_through` of them succeed.
  ScopedIoFault(std::string name, std::string operation, int let_through = 0)
      : name_(std::move(name)),
        operation_(std::move(operation)),
        let_through_(let_through) {
    SetIoFaultHook([this](const std::string& path, const std::string& op) {
      if (op != operation_ || std::filesystem::path(path).filename() != name_) {
        return false;
      }
      return asked_.fetch_add(1) >= let_through_;
    });
  }
  ~ScopedIoFault() { SetIoFaultHook({}); }

  ScopedIoFault(const ScopedIoFault&) = delete;
  ScopedIoFault& operator=(const ScopedIoFault&) = delete;

  // How often the operation was asked for on the file, failed or not.
  int asked() const { return asked_.load(); }
  // How often it was made to fail.
  int failed() const {
    return asked() > let_through_ ? asked() - let_through_ : 0;
  }

 private:
  const std::string name_;
  const std::string operation_;
  const int let_through_;
  std::atomic<int> asked_{0};
};

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_RELIABILITY_FAULT_INJECTION_H_
