// What the fuzz targets check, one function per target.
//
// Each check makes a directory hold the files that one input describes
// (fuzz_input.h), drives the brain over them and verifies what must hold
// whatever the bytes were:
//
//   CheckDictionaryLoad  LoadDictionary accepts exactly the files of full
//                        length with a count of at most 5000, leaves an
//                        empty dictionary otherwise, and the loaded words
//                        tokenise, render, save and load back unchanged.
//   CheckTokenizer       TextToSentence splits the text as the tokenizer's
//                        rules say, rendering the sentence and tokenising
//                        the rendering gives the same sentence, and a
//                        reload of the dictionary finds the sentence's
//                        words exactly when they were known before. The
//                        text read as typed text (ReadTypedText) is ASCII,
//                        ASCII text comes back unchanged, every piece left
//                        out is a non-empty piece of the text (in order),
//                        reading it again changes nothing, and the messages
//                        that name what was left out show no control byte;
//                        what was read passes the same tokenizer checks.
//   CheckBrainFiles      the whole brain on arbitrary "orvanel.dic",
//                        "orvanel.hst" and "orvanel.ars": BestResponse,
//                        WildResponse, Think and AddHistory. Think keeps
//                        every stored rule's pattern and template and never
//                        touches the history; a second Think changes
//                        nothing; an append adds exactly one record, or
//                        is refused and changes nothing when new words
//                        cannot be saved (the dictionary file is missing
//                        beside a history, whose lost words are never
//                        saved over) or the record cannot be written. As
//                        the input's flags say, the history is opened
//                        read-only (it opens exactly when it exists and
//                        takes no record), the files are made read-only
//                        through the brain's I/O fault hook (the session
//                        writes, creates and renames nothing), and another
//                        holder has the data directory's lock throughout
//                        (a second taker finds it busy and names the
//                        holder; once released it can be taken again).
//
// Damaged files may make an operation raise the brain's own errors
// (RangeError, OverflowError, IoError); CheckBrainFiles absorbs those and
// goes on with the next operation. A property that does not hold raises
// FuzzFinding. Any other exception that leaves a check is a finding too, as
// is a crash, a hang, a leak or a sanitizer report.
//
// Each check comes in two forms. The one on a CheckWorkspace is what the
// fuzz targets run for every input: the workspace keeps what one input
// leaves behind that the next can use unchanged (a dictionary file already
// on disk, a brain that already holds it), so an input costs the brain's
// work and little else. The one on a plain directory runs an input in a
// workspace of its own; the reliability tests replay the committed corpora
// through it. Both run the same checks.
//
// Not thread-safe: the checks reseed the process-wide random generator.
#ifndef ORVANEL_FUZZ_FUZZ_CHECKS_H_
#define ORVANEL_FUZZ_FUZZ_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace orvanel::fuzz {

class FuzzFinding : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A directory the checks own for a run of inputs, and what they keep
// between inputs. What is kept never changes what a check sees: a kept file
// is reused only while it is known to hold what the next input asks for,
// and a kept brain is put back as it was loaded before the check returns.
// Putting it back within the check also keeps each input's allocations and
// frees in balance, which is how libFuzzer's leak detection tells a leak.
// Nothing else may write in the directory while the workspace lives.
class CheckWorkspace {
 public:
  // REQUIRES: `directory` exists.
  explicit CheckWorkspace(std::string directory);
  ~CheckWorkspace();

  CheckWorkspace(const CheckWorkspace&) = delete;
  CheckWorkspace& operator=(const CheckWorkspace&) = delete;

  const std::string& directory() const { return directory_; }

  struct Kept;  // what the checks keep; fuzz_checks.cpp defines it
  Kept& kept() { return *kept_; }

 private:
  std::string directory_;
  std::unique_ptr<Kept> kept_;
};

using WorkspaceCheck = void (*)(CheckWorkspace& workspace,
                                std::span<const uint8_t> data);
void CheckDictionaryLoad(CheckWorkspace& workspace,
                         std::span<const uint8_t> data);
void CheckTokenizer(CheckWorkspace& workspace, std::span<const uint8_t> data);
void CheckBrainFiles(CheckWorkspace& workspace, std::span<const uint8_t> data);

// One input in a new workspace in `directory`, then once more in the same
// workspace, so that the checks also run on a workspace that an input has
// already used, as they do in a fuzzer.
using Check = void (*)(const std::string& directory,
                       std::span<const uint8_t> data);
void CheckDictionaryLoad(const std::string& directory,
                         std::span<const uint8_t> data);
void CheckTokenizer(const std::string& directory,
                    std::span<const uint8_t> data);
void CheckBrainFiles(const std::string& directory,
                     std::span<const uint8_t> data);

// A directory of this process's own under the system's temporary
// directory ($TMPDIR, else /tmp), created on first use and removed when the
// process exits normally.
const std::string& ScratchDirectory();

// Runs `check` on one fuzz input in a workspace in the scratch directory
// that lasts as long as the process. The brain's files (and the checks'
// reads and writes of them) are kept in memory (memory_files.h) from the
// first input on, unless the environment variable ORVANEL_FUZZ_REAL_FILES
// is set and not empty: then they are real files in the scratch
// directory. A finding or an unexpected exception is printed and aborts
// the process, which is how libFuzzer learns of it. Returns 0, as
// LLVMFuzzerTestOneInput must.
int RunFuzzCheck(WorkspaceCheck check, const uint8_t* data, size_t size);

}  // namespace orvanel::fuzz

#endif  // ORVANEL_FUZZ_FUZZ_CHECKS_H_
