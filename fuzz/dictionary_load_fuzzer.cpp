// libFuzzer target: arbitrary bytes as the dictionary file "orvanel.dic",
// loaded, used by the tokenizer and renderer, saved and loaded again.
// The properties checked are described in fuzz_checks.h.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvanel::fuzz;
  return RunFuzzCheck(CheckDictionaryLoad, data, size);
}
