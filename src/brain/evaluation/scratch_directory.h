// ScratchDirectory: a private temporary directory, removed with its files.
//
// A scratch brain keeps the one file it writes (the rules of its Think)
// here, so nothing it does reaches the user's data directory. The
// directory is made under $TMPDIR (or /tmp) with a name of its own, readable
// by its owner only, and removed with everything in it when the object
// goes, also when an exception ends the run. Not copyable or movable.
#ifndef ORVANEL_BRAIN_EVALUATION_SCRATCH_DIRECTORY_H_
#define ORVANEL_BRAIN_EVALUATION_SCRATCH_DIRECTORY_H_

#include <string>

namespace orvanel {

class ScratchDirectory {
 public:
  // Makes the directory. Raises IoError when it cannot.
  ScratchDirectory();
  // Removes it and everything in it; failures are absorbed.
  ~ScratchDirectory();

  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_EVALUATION_SCRATCH_DIRECTORY_H_
