// libFuzzer target: arbitrary "orvanel.dic", "orvanel.hst" and
// "orvanel.ars" under the whole brain: responses, Think and an append.
// The properties checked are described in fuzz_checks.h.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvanel::fuzz;
  return RunFuzzCheck(CheckBrainFiles, data, size);
}
