// WordOverlap: every way of counting gives the plain count of the record
// positions whose word occurs in the input, for records of every length,
// any 16-bit ids, stale ids after Count and inputs with repeated words; a
// record that claims more than 30 words is reported.
#include "theories/word_overlap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "records/records.h"

namespace orvanel {
namespace {

using Method = WordOverlap::Method;

// The reference the fast methods are held to. It counts positions, not distinct words: stored {7,
// 7, 2} against input {7} gives 2, while stored {7} against input {7, 7} gives 1.
int PlainOverlap(const Sentence& stored, const Sentence& input) {
  int shared = 0;
  for (int p = 1; p <= stored.count; ++p) {
    if (HasWord(stored.Word(p), input)) ++shared;
  }
  return shared;
}

// Lays the encoded records end to end, record k starting at byte k * kHistoryRecordSize, which is
// the layout CountRecords walks.
std::vector<uint8_t> Images(const std::vector<HistoryRecord>& records) {
  std::vector<uint8_t> bytes(records.size() * kHistoryRecordSize);
  for (size_t k = 0; k < records.size(); ++k) {
    EncodeHistoryRecord(records[k], bytes.data() + k * kHistoryRecordSize);
  }
  return bytes;
}

class WordOverlapTest : public ::testing::TestWithParam<Method> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a method this processor cannot execute
    // is never called.
    if (!WordOverlap::Available(GetParam())) {
      GTEST_SKIP() << "this processor lacks the method";
    }
  }
};

TEST_P(WordOverlapTest, CountsLikeThePlainCount) {
  // The fixed seed repeats the same draws on each run with the same standard library, so a failing
  // round can be run again.
  std::mt19937 rng(20261216);
  const auto draw = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  // Ids from the whole 16-bit range: no word, negative ones, the largest.
  const std::vector<int16_t> odd_ids = {0, -1, -32768, 32767, 5000, 4999, 1};
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<int16_t> vocabulary = odd_ids;
    // The vocabulary holds only 8 to 67 ids. Ids drawn afresh from the whole 16-bit range would
    // hardly ever match, and nearly every expected count would be 0.
    const int extra = draw(1, 60);
    for (int v = 0; v < extra; ++v) {
      vocabulary.push_back(static_cast<int16_t>(draw(-32768, 32767)));
    }
    const auto word = [&] {
      return vocabulary[static_cast<size_t>(
          draw(0, static_cast<int>(vocabulary.size()) - 1))];
    };
    const auto sentence = [&](int count) {
      Sentence s;
      s.count = static_cast<uint8_t>(count);
      // Every slot filled: those after Count are stale and must not count.
      for (int16_t& id : s.words) id = word();
      return s;
    };
    // Short inputs are compared word by word, long ones looked up.
    const Sentence input = sentence(round % 3 == 0 ? draw(0, 30) : draw(0, 8));
    // Between 1 and 70 records, so that the batch call is tried on many different lengths.
    std::vector<HistoryRecord> records(static_cast<size_t>(draw(1, 70)));
    for (HistoryRecord& rec : records) {
      rec.input = sentence(draw(0, 30));
      // The response draws on the same vocabulary, so a count that ran on past the input sentence
      // would pick up false matches.
      rec.response = sentence(draw(0, 30));
    }
    const std::vector<uint8_t> images = Images(records);
    const WordOverlap overlap(input, GetParam());
    // 0xEE is 238, more than the 30 a record can score, so an entry that CountRecords left
    // unwritten cannot pass for a right count.
    std::vector<uint8_t> shared(records.size(), 0xEE);
    ASSERT_TRUE(
        overlap.CountRecords(images.data(), records.size(), shared.data()));
    for (size_t k = 0; k < records.size(); ++k) {
      SCOPED_TRACE("record " + std::to_string(k));
      EXPECT_EQ(shared[k], PlainOverlap(records[k].input, input));
      // The single-sentence count must agree with the batch; it is handed the start of the record
      // image, where the input sentence lies.
      EXPECT_EQ(overlap.CountSentence(images.data() + k * kHistoryRecordSize),
                PlainOverlap(records[k].input, input));
    }
  }
}

TEST_P(WordOverlapTest, ARecordClaimingMoreThan30WordsIsReported) {
  const Sentence input = Sentence::Of({1, 2, 3});
  for (const int claimed : {31, 60, 255}) {
    SCOPED_TRACE("claims " + std::to_string(claimed));
    std::vector<HistoryRecord> records(5);
    for (HistoryRecord& rec : records) rec.input = Sentence::Of({1, 2});
    // Only the record at index 3 is damaged. Counting the first three never reaches it and
    // succeeds; counting all five does and must return false. 31 is the smallest count that is too
    // large and 255 the largest a byte holds.
    records[3].input.count = static_cast<uint8_t>(claimed);
    const std::vector<uint8_t> images = Images(records);
    std::vector<uint8_t> shared(records.size());
    const WordOverlap overlap(input, GetParam());
    EXPECT_TRUE(overlap.CountRecords(images.data(), 3, shared.data()));
    EXPECT_FALSE(overlap.CountRecords(images.data(), 5, shared.data()));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, WordOverlapTest,
                         ::testing::Values(Method::kFastest, Method::kOneByOne,
                                           Method::kCompared128,
                                           Method::kCompared256),
                         [](const ::testing::TestParamInfo<Method>& info) {
                           // These names become part of the test names, where GoogleTest accepts
                           // only letters, digits and underscores. The return after the switch
                           // covers a value with no case here.
                           switch (info.param) {
                             case Method::kFastest:
                               return std::string("Fastest");
                             case Method::kOneByOne:
                               return std::string("OneByOne");
                             case Method::kCompared128:
                               return std::string("Compared128");
                             case Method::kCompared256:
                               return std::string("Compared256");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
}  // namespace orvanel
