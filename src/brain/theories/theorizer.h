// Theorizer: the contract every theory of Orvanel meets.
//
// A theory looks at an input sentence, prepares one response sentence with
// an integer surety, and may learn offline when the brain thinks. The brain
// (Brain) owns one instance of each theory in its registry and talks
// to them only through the operations below and the field ID:
//
//   Consider(input)  Looks at `input` and prepares the response and surety.
//                    The input is passed by value; a theory copies what it
//                    keeps. May raise RangeError, OverflowError or IoError.
//   surety()      Returns the current surety; higher is surer, and it may
//                    be zero or negative. No side effects: it returns the
//                    same value on every call until the next Consider.
//   Response()    Returns the current response. May be called any number
//                    of times after one Consider, and may make a different
//                    sentence on every call (the random theory does).
//   Think()          The offline learning step. May run long, and may watch
//                    the context's stop_flag() and return early. A theory
//                    with nothing to learn implements it as a no-op. A
//                    theory that works long reports its phases and counts
//                    in the context's progress() (think_progress.h).
//   ShortName()      A few lower-case words naming the theory to a person
//                    ("fuzzy matcher 2"), shown beside its answers wherever
//                    the front ends explain a response. Constant.
//
// Before the first Consider a theory answers from its zeroed initial state
// (empty response, surety 0), because "Wild Response" may ask it at any time.
//
// ID names the source of a response: it becomes the brain's ResponseID when
// this theory's answer is taken. It is read right after Response, so a
// theory may change it while considering (the rules theory does).
//
// A theory reaches its owner only through its TheoryContext
// (theory_context.h), a plain reference: the owner keeps the context alive
// as long as the theory. Theories are not copyable. A theory is used by one
// thread at a time.
#ifndef ORVANEL_BRAIN_THEORIES_THEORIZER_H_
#define ORVANEL_BRAIN_THEORIES_THEORIZER_H_

#include <cstdint>
#include <string_view>

#include "records/sentence.h"
#include "theories/theory_context.h"

namespace orvanel {

// Below every surety a theory reports: the brain's surety when nothing
// answered.
inline constexpr int32_t kNoSurety = -100000;

class Theorizer {
 public:
  explicit Theorizer(const TheoryContext& context) : context_(context) {}
  virtual ~Theorizer() = default;

  Theorizer(const Theorizer&) = delete;
  Theorizer& operator=(const Theorizer&) = delete;

  virtual Sentence Response() = 0;
  virtual int32_t surety() const = 0;
  virtual void Consider(Sentence input) = 0;
  virtual void Think() = 0;
  virtual std::string_view ShortName() const = 0;

  // The theorizer ID reported with this theory's responses; -1 until the
  // concrete theory's constructor sets its own value.
  int32_t id() const { return id_; }
  void set_id(int32_t id) { id_ = id; }

  // What the theory sees of its owner.
  const TheoryContext& context() const { return context_; }

 protected:
  int32_t id_ = -1;
  const TheoryContext& context_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_THEORIZER_H_
