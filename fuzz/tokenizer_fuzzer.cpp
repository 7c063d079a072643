// libFuzzer target: arbitrary text tokenised on a dictionary that the
// tokenizer made, rendered, and tokenised again.
// The properties checked are described in fuzz_checks.h.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvanel::fuzz;
  return RunFuzzCheck(CheckTokenizer, data, size);
}
