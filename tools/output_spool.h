// Holds a command's output until the command knows it has succeeded.
//
// `export` must print nothing when it refuses a record, yet its output can
// be many times larger than memory should hold (about 100 MB for a million
// records). OutputSpool keeps the text in an unnamed temporary file (it
// vanishes when the spool is destroyed, however the process ends) and
// copies it out in blocks once the command has succeeded. Memory stays at
// one block whatever the output's size.
//
// Write() and CopyTo() raise IoError naming what failed (a full disk while
// spooling, a closed pipe while copying). Use on one thread.
#ifndef ORVANEL_TOOLS_OUTPUT_SPOOL_H_
#define ORVANEL_TOOLS_OUTPUT_SPOOL_H_

#include <cstdio>
#include <string_view>

namespace orvanel::cli {

class OutputSpool {
 public:
  // Raises IoError when no temporary file can be made.
  OutputSpool();
  ~OutputSpool();
  OutputSpool(const OutputSpool&) = delete;
  OutputSpool& operator=(const OutputSpool&) = delete;

  void Write(std::string_view text);

  // Copies everything written so far to `out` and flushes it.
  void CopyTo(std::FILE* out);

 private:
  std::FILE* file_;
};

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_OUTPUT_SPOOL_H_
