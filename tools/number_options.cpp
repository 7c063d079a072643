#include "number_options.h"

#include <optional>

#include "cli.h"

namespace orvanel::cli {

std::function<std::string(const std::string&)> WholeNumberCheck(
    WholeNumberRange range) {
  return [range](const std::string& text) {
    std::string problem;
    ReadWholeNumber(text, range, &problem);
    return problem;
  };
}

int64_t WholeNumber(const std::string& text, WholeNumberRange range) {
  std::string problem;
  const std::optional<int64_t> value = ReadWholeNumber(text, range, &problem);
  // The parse checked it, so this only guards against a missing check.
  if (!value) throw CommandError(problem);
  return *value;
}

}  // namespace orvanel::cli
