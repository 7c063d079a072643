/*
 * Ties a uniquely named temporary directory to an object's lifetime, creating it on construction
 * and deleting the whole tree on destruction.
 */
#include "evaluation/scratch_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "util/errors.h"

namespace orvanel {

ScratchDirectory::ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
      "/orvanel-evaluation-XXXXXX";
  // mkdtemp overwrites the X's in place, so it gets a writable, null-terminated copy; `pattern`
  // stays intact for the error message.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    throw IoError(pattern +
                  ": cannot make a scratch directory: " + std::strerror(errno));
  }
  path_ = name.data();
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;  // absorbed: a temporary directory at worst
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace orvanel
