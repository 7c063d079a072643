// SharedHistoryScan: within one BestResponse the fuzzy matchers take their
// passes from one read of the history, and answer exactly as each does
// alone, errors and partial answers included.
#include "history/shared_history_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brain.h"
#include "history_brain_test.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "theories/fuzzy_match.h"
#include "theories/fuzzy_matcher_theory.h"
#include "theory_registry.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;
using testing::IoOperationCounter;
using testing::MakeHistoryRecord;
using testing::TempDir;

// What one match ends with: the answer, or the error with the partial
// answer it left.
struct Outcome {
  // FuzzyMatch writes into this through a reference, so whatever it had found before an error is
  // kept.
  FuzzyAnswer answer;
  // Empty when the match ran to its end.
  std::optional<std::string> error;

  // The error text is compared too, so two failed matches are equal only if they report the same
  // damage in the same words and left the same partial answer.
  friend bool operator==(const Outcome& a, const Outcome& b) {
    return a.answer.surety == b.answer.surety &&
           a.answer.response == b.answer.response && a.error == b.error;
  }
};

// GoogleTest finds this overload by the type's namespace and uses it when a comparison of outcomes
// fails.
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "surety " << o.answer.surety << " response ";
  PrintTo(o.answer.response, os);
  if (o.error) *os << " error \"" << *o.error << "\"";
}

Outcome Match(Brain& brain, const Sentence& input, ScanOrder order) {
  Outcome outcome;
  try {
    // The answer lives outside the call, so it survives the exception with its partial content.
    // Errors of other types are not caught and fail the test.
    FuzzyMatch(brain.theory_context(), input, order, outcome.answer);
  } catch (const OrvanelError& e) {
    outcome.error = e.what();
  }
  return outcome;
}

// The fixture base supplies the brain and the short helpers S, for text to sentence, and Add, for
// appending a record.
class SharedHistoryScanTest : public testing::HistoryBrainTest {
 protected:
  // Both matchers' outcomes, alone and then from one shared scan, must be
  // the same.
  void ExpectSharedEqualsAlone(const std::string& input_text) {
    SCOPED_TRACE(input_text);
    const Sentence input = S(input_text);
    // Both lone answers must be taken before the scan below exists. From its construction on, the
    // context offers it to the matchers, and the comparison would be of shared answers with shared
    // answers.
    const Outcome first_alone = Match(brain_, input, ScanOrder::kFirstToLast);
    const Outcome last_alone = Match(brain_, input, ScanOrder::kLastToFirst);
    // The scan stays in the context's slot until this function returns, so the four matches after
    // it all run within one request.
    const SharedHistoryScan scan(brain_.theory_context().shared_scan_slot());
    EXPECT_EQ(Match(brain_, input, ScanOrder::kFirstToLast), first_alone);
    EXPECT_EQ(Match(brain_, input, ScanOrder::kLastToFirst), last_alone);
    // Asked again within the same request, in the other order.
    EXPECT_EQ(Match(brain_, input, ScanOrder::kLastToFirst), last_alone);
    EXPECT_EQ(Match(brain_, input, ScanOrder::kFirstToLast), first_alone);
  }
};

TEST_F(SharedHistoryScanTest, BothMatchersAnswerAsTheyDoAlone) {
  struct Case {
    const char* name;
    // Filling is put off until the loop has an empty history open, so the table itself stores no
    // records.
    std::function<void(SharedHistoryScanTest&)> fill;
    const char* input;
  };
  const Case cases[] = {
      {"empty history", [](SharedHistoryScanTest&) {}, "hi"},
      {"the greeting history",
       [](SharedHistoryScanTest& t) {
         t.Add("hi", "hello", kNeutral);
         t.Add("hi there", "hello", kBad);
         t.Add("hi you", "go away", kBad, "hello friend");
       },
       "hi"},
      {"equal best scores, different answers",
       [](SharedHistoryScanTest& t) {
         t.Add("hi", "hello", kNeutral);
         t.Add("hi", "hey", kNeutral);
         t.Add("hi", "hey", kGood);
         t.Add("hi", "hello", kNeutral);
       },
       "hi"},
      {"equal best scores, one answer, supporters both ways",
       [](SharedHistoryScanTest& t) {
         t.Add("a b", "x", kFair);
         // Here "x" is the alternate of a badly rated record and not its response, so the two ways
         // an answer can be supported meet in one history.
         t.Add("a c", "y", kBad, "x");
         t.Add("b a", "x", kFair);
         t.Add("c", "x", kPoor);
       },
       "a b c"},
      {"only negative scores",
       [](SharedHistoryScanTest& t) {
         t.Add("hi", "go", kBad);
         t.Add("hi", "no", kPoor);
       },
       "hi"},
      {"a rating above Good never answers",
       [](SharedHistoryScanTest& t) {
         // The alternate "wow" is also the next record's response, so the odd rating stands beside
         // an ordinary record naming the same answer.
         t.Add("hi", "hello", 9, "wow");
         t.Add("hi", "wow", kNeutral);
       },
       "hi"},
      {"no shared word",
       [](SharedHistoryScanTest& t) { t.Add("a", "b", kGood); }, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a fresh history of its own.
    brain_.CloseHistory();
    // The file is cut to zero bytes while the history is closed and then opened again, so no case
    // sees the records of the one before it.
    ASSERT_EQ(::truncate(brain_.files().history.c_str(), 0), 0);
    ASSERT_TRUE(brain_.OpenHistory());
    c.fill(*this);
    ExpectSharedEqualsAlone(c.input);
  }
}

TEST_F(SharedHistoryScanTest,
       ADamagedRecordRaisesTheSameErrorWithTheSamePartialAnswer) {
  // Scanned forwards the damage comes after a match; backwards, before it.
  Add("hi", "hello", kGood);
  HistoryRecord damaged = MakeHistoryRecord(S("hi"), S("x"), kNeutral);
  // The count claims 31 words and all thirty stored ids are that of "hi", so the damage is in the
  // length and not in an unfamiliar word.
  damaged.input = DamagedSentence(31, S("hi").words[0]);
  brain_.AddHistory(damaged);
  Add("hi", "hey", kFair);
  ExpectSharedEqualsAlone("hi");
  // Equal outcomes alone would not show that an error came up at all, so one more match checks
  // that. The helper's own scan ended when it returned, which makes this a new one.
  const SharedHistoryScan scan(brain_.theory_context().shared_scan_slot());
  EXPECT_TRUE(Match(brain_, S("hi"), ScanOrder::kFirstToLast).error);
}

TEST_F(SharedHistoryScanTest, AnAnswerOfADamagedLengthIsSettledByAScan) {
  HistoryRecord rec = MakeHistoryRecord(S("hi"), S("x"), kGood);
  // Only the alternate is damaged, with a claimed length of 40. The input and response are sound,
  // and the next record gives the same answer with an intact alternate.
  rec.alternate = DamagedSentence(40, S("y").words[0]);
  brain_.AddHistory(rec);
  Add("hi", "x", kGood);
  ExpectSharedEqualsAlone("hi");
}

TEST_F(SharedHistoryScanTest, AnotherInputInTheSameRequestIsScannedAfresh) {
  Add("hi", "hello", kGood);
  Add("bye", "see you", kGood);
  const SharedHistoryScan scan(brain_.theory_context().shared_scan_slot());
  EXPECT_EQ(Match(brain_, S("hi"), ScanOrder::kFirstToLast).answer.response,
            S("hello"));
  // The scan has already served "hi". If its result were reused for "bye", the response would be
  // "hello" instead of "see you".
  EXPECT_EQ(Match(brain_, S("bye"), ScanOrder::kLastToFirst).answer.response,
            S("see you"));
}

TEST_F(SharedHistoryScanTest, TheContextHoldsTheInnermostScanOfItsBrain) {
  TempDir other_dir;
  Brain other(other_dir.path(), {});
  EXPECT_EQ(brain_.theory_context().shared_scan(), nullptr);
  {
    const SharedHistoryScan outer(brain_.theory_context().shared_scan_slot());
    EXPECT_EQ(brain_.theory_context().shared_scan(), &outer);
    {
      // This scan goes into the other brain's slot, so it must not displace the outer one: each
      // context keeps its own.
      const SharedHistoryScan inner(other.theory_context().shared_scan_slot());
      EXPECT_EQ(brain_.theory_context().shared_scan(), &outer);
      EXPECT_EQ(other.theory_context().shared_scan(), &inner);
    }
    // The end of the inner block destroys its scan, and the slot must not keep a pointer to it.
    EXPECT_EQ(other.theory_context().shared_scan(), nullptr);
  }
  EXPECT_EQ(brain_.theory_context().shared_scan(), nullptr);
}

TEST(SharedHistoryScanBrainTest, BestResponseReadsTheHistoryOnce) {
  TempDir dir;
  // The brain gets the two fuzzy matchers and nothing else, so every history read counted below
  // comes from one of them. Their order gives matcher 2 the index 1 used later.
  Brain brain(dir.path(), [](Brain& b) {
    Brain::TheorizerList list;
    list.push_back(MakeTheory(kFuzzyMatcherID, b.theory_context()));
    list.push_back(MakeTheory(kFuzzyMatcher2ID, b.theory_context()));
    return list;
  });
  ASSERT_TRUE(brain.OpenHistory());
  // More records than one block, all answering "hello".
  const Sentence hi = brain.TextToSentence("hi");
  const Sentence hello = brain.TextToSentence("hello");
  for (int i = 0; i < 10000; ++i) {
    brain.AddHistory(MakeHistoryRecord(hi, hello, kNeutral));
  }
  // The counter is installed after the records are added, so writing the history does not enter
  // the counts.
  IoOperationCounter counter;
  // Called directly, outside BestResponse, each matcher reads the history for itself. This is the
  // baseline of two full passes.
  for (const auto& theorizer : brain.theorizers()) theorizer->Consider(hi);
  const int alone = counter.Count("orvanel.hst", "read");
  // Kept now because BestResponse makes the matchers consider again.
  const int32_t surety = brain.theorizers()[1]->surety();
  counter.Reset();
  brain.BestResponse(hi);
  const int shared = counter.Count("orvanel.hst", "read");
  EXPECT_EQ(brain.surety(), surety);
  EXPECT_EQ(brain.response(), hello);
  // If one pass takes 3 reads, alone is 6 and shared must be 3. Doubling the smaller number avoids
  // the rounding that halving an odd count would bring.
  EXPECT_EQ(shared * 2, alone);
  // And outside BestResponse each matcher reads for itself again.
  counter.Reset();
  // One matcher by itself costs one pass again, half the baseline, so the shared scan did not
  // outlive BestResponse.
  brain.theorizers()[0]->Consider(hi);
  EXPECT_EQ(counter.Count("orvanel.hst", "read") * 2, alone);
}

}  // namespace
}  // namespace orvanel
