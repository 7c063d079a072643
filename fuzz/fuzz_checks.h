// What the fuzz targets check, one function per target.
//
// Each check empties `directory`, writes the files that one input describes
// (fuzz_input.h), drives a fresh brain over them and verifies what must
// hold whatever the bytes were:
//
//   CheckDictionaryLoad  LoadDictionary accepts exactly the files of full
//                        length with a count of at most 5000, leaves an
//                        empty dictionary otherwise, and the loaded words
//                        tokenise, render, save and load back unchanged.
//   CheckTokenizer       TextToSentence splits the text as the tokenizer's
//                        rules say, and rendering the sentence and
//                        tokenising the rendering gives the same sentence.
//   CheckBrainFiles      the whole brain on arbitrary "orvanel.dic",
//                        "orvanel.hst" and "orvanel.ars": BestResponse,
//                        WildResponse, Think and AddHistory. Think keeps
//                        every stored rule's pattern and template and never
//                        touches the history; a second Think changes
//                        nothing; an append adds exactly one record.
//
// Damaged files may make an operation raise the brain's own errors
// (RangeError, OverflowError, IoError); CheckBrainFiles absorbs those and
// goes on with the next operation. A property that does not hold raises
// FuzzFinding. Any other exception that leaves a check is a finding too, as
// is a crash, a hang, a leak or a sanitizer report.
//
// The fuzz targets run the checks in a scratch directory of their process;
// the reliability tests replay the committed corpora through the same
// functions. Not thread-safe: the checks reseed the process-wide random
// generator.
#ifndef ORVANEL_FUZZ_FUZZ_CHECKS_H_
#define ORVANEL_FUZZ_FUZZ_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace orvanel::fuzz {

class FuzzFinding : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

using Check = void (*)(const std::string& directory,
                       std::span<const uint8_t> data);

void CheckDictionaryLoad(const std::string& directory,
                         std::span<const uint8_t> data);
void CheckTokenizer(const std::string& directory,
                    std::span<const uint8_t> data);
void CheckBrainFiles(const std::string& directory,
                     std::span<const uint8_t> data);

// A directory of this process's own under the system's temporary
// directory, created on first use and removed when the process exits
// normally.
const std::string& ScratchDirectory();

// Runs `check` on one fuzz input in the scratch directory. A finding or an
// unexpected exception is printed and aborts the process, which is how
// libFuzzer learns of it. Returns 0, as LLVMFuzzerTestOneInput must.
int RunFuzzCheck(Check check, const uint8_t* data, size_t size);

}  // namespace orvanel::fuzz

#endif  // ORVANEL_FUZZ_FUZZ_CHECKS_H_
