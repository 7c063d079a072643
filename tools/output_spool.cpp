/*
 * Text is appended to a temporary file by Write and streamed out from its start by CopyTo, with
 * each failed call raised as an IoError that carries errno.
 */
#include "output_spool.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "util/errors.h"

namespace orvanel::cli {

namespace {

constexpr size_t kBlockSize = 1 << 16;

[[noreturn]] void RaiseOsError(const std::string& what) {
  // Saved first, since building the message could change errno.
  const int error = errno;
  throw IoError(what + ": " + std::strerror(error), error);
}

}  // namespace

OutputSpool::OutputSpool() : file_(std::tmpfile()) {
  if (file_ == nullptr) {
    RaiseOsError("cannot make a temporary file to hold the output");
  }
}

OutputSpool::~OutputSpool() { std::fclose(file_); }

void OutputSpool::Write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    RaiseOsError("cannot hold the output in a temporary file");
  }
}

void OutputSpool::CopyTo(std::FILE* out) {
  // Flushed explicitly because rewind reports no failure and clears the stream's error flag.
  if (std::fflush(file_) != 0) {
    RaiseOsError("cannot hold the output in a temporary file");
  }
  std::rewind(file_);
  std::vector<char> block(kBlockSize);
  size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), file_)) > 0) {
    if (std::fwrite(block.data(), 1, got, out) != got) {
      RaiseOsError("cannot write the output");
    }
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(file_)) RaiseOsError("cannot read the held output back");
  if (std::fflush(out) != 0) RaiseOsError("cannot write the output");
}

}  // namespace orvanel::cli
