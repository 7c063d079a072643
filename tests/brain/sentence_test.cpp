// Sentence and the three operations that compare sentences by their ids.
#include "records/sentence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;

// Builds sentences with Sentence::Of, or damaged ones with DamagedSentence, and checks checked
// access by position, comparison by ids and the byte image. Two limits stay apart throughout: the
// count says which ids are words, while the record has room for thirty. A count above thirty
// therefore surfaces as RangeError only when a walk over the ids gets that far. Decoding accepts
// such a count, and the later access by position catches it.
TEST(SentenceTest, OfFillsTheCountAndZeroesThePositionsAfterIt) {
  const Sentence s = Sentence::Of({7, -3, 9});
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.Word(1), 7);
  EXPECT_EQ(s.Word(2), -3);
  EXPECT_EQ(s.Word(3), 9);
  for (int p = 4; p <= kMaxWords; ++p) EXPECT_EQ(s.Word(p), 0) << p;
}

TEST(SentenceTest, PositionsOutsideOneToThirtyRaiseRangeError) {
  Sentence s = Sentence::Of({1, 2});
  // Positions start at 1, so 0 and 31 are the nearest values outside the record on either side.
  for (const int position : {0, -1, 31, 1000}) {
    SCOPED_TRACE(position);
    EXPECT_THROW(s.Word(position), RangeError);
    EXPECT_THROW(s.SetWord(position, 5), RangeError);
  }
  s.SetWord(30, 5);  // beyond Count but inside the record
  EXPECT_EQ(s.Word(30), 5);
}

TEST(SentenceTest, SameSentenceComparesCountAndTheIdsUpToIt) {
  Sentence tail_differs = Sentence::Of({1, 2, 3});
  // Position 4 lies after the count, which stays 3, so the row using this sentence still expects a
  // match.
  tail_differs.SetWord(4, 99);
  const struct {
    const char* name;
    Sentence a;
    Sentence b;
    bool same;
  } kCases[] = {
      {"two empty sentences", Sentence{}, Sentence{}, true},
      {"equal ids", Sentence::Of({1, 2, 3}), Sentence::Of({1, 2, 3}), true},
      {"ids after Count differ", Sentence::Of({1, 2, 3}), tail_differs, true},
      {"one id differs", Sentence::Of({1, 2, 3}), Sentence::Of({1, 5, 3}),
       false},
      {"a prefix", Sentence::Of({1, 2}), Sentence::Of({1, 2, 3}), false},
      {"empty and not empty", Sentence{}, Sentence::Of({1}), false},
      {"negative ids compare as values", Sentence::Of({-4, 2}),
       Sentence::Of({-4, 2}), true},
      {"a variable is not a word", Sentence::Of({-4}), Sentence::Of({4}),
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameSentence(c.a, c.b), c.same);
    // Swapping the arguments matters for the prefix rows, where either side may be the shorter
    // one.
    EXPECT_EQ(SameSentence(c.b, c.a), c.same);
  }
}

TEST(SentenceTest, WordPositionReturnsTheLastOccurrence) {
  const Sentence s = Sentence::Of({4, 8, 1, 6, 8, 2});
  // Id 8 stands at positions 2 and 5, and the later one wins.
  EXPECT_EQ(WordPosition(8, s), 5);
  EXPECT_EQ(WordPosition(4, s), 1);
  EXPECT_EQ(WordPosition(2, s), 6);
  // 0 can mean "absent" because no word has that position.
  EXPECT_EQ(WordPosition(3, s), 0);
  EXPECT_EQ(WordPosition(8, Sentence{}), 0);
}

TEST(SentenceTest, HasWordLooksOnlyAtTheWordsInUse) {
  const Sentence s = Sentence::Of({4, -2, 6});
  EXPECT_TRUE(HasWord(6, s));
  EXPECT_TRUE(HasWord(-2, s));
  EXPECT_FALSE(HasWord(7, s));
  // Positions 4..30 hold 0, but they are not words of the sentence.
  EXPECT_FALSE(HasWord(0, s));
  EXPECT_FALSE(HasWord(0, Sentence{}));
}

TEST(SentenceTest, CountAboveThirtyRaisesRangeErrorInsteadOfReadingOn) {
  const Sentence damaged = DamagedSentence(31, 5);
  // The comparisons get past position 30 only when nothing stops them
  // earlier: equal counts with equal ids, an absent id, or any WordPosition.
  EXPECT_THROW(SameSentence(damaged, DamagedSentence(31, 5)), RangeError);
  // All thirty stored ids are 5, so the search for 6 finds nothing and goes on to position 31.
  EXPECT_THROW(HasWord(6, damaged), RangeError);
  EXPECT_THROW(WordPosition(5, damaged), RangeError);
  EXPECT_THROW(WordPosition(6, damaged), RangeError);

  // The counts agree at 31, but the ids already differ at position 1, so position 31 is not
  // needed.
  EXPECT_FALSE(SameSentence(damaged, DamagedSentence(31, 6)));
  EXPECT_FALSE(SameSentence(damaged, Sentence::Of({5})));
  EXPECT_TRUE(HasWord(5, damaged));
}

TEST(SentenceTest, EncodeWritesTheCountThenThirtyLittleEndianIds) {
  Sentence s = Sentence::Of({1, 258, -2, 32767, -32768});
  std::vector<uint8_t> expected(kSentenceSize, 0);
  expected[0] = 5;
  expected[1] = 0x01;  // 1
  // The id at position p takes bytes 2p-1 and 2p, low byte first: position 2 is bytes 3 and 4.
  expected[3] = 0x02;  // 258 = 0x0102
  expected[4] = 0x01;
  expected[5] = 0xFE;  // -2 = 0xFFFE
  expected[6] = 0xFF;
  expected[7] = 0xFF;  // 32767 = 0x7FFF
  expected[8] = 0x7F;
  expected[9] = 0x00;  // -32768 = 0x8000
  expected[10] = 0x80;
  // The 0xAA filling shows that the encoder writes zeros for the unused positions instead of
  // leaving the buffer as it was.
  std::vector<uint8_t> image(kSentenceSize, 0xAA);
  EncodeSentence(s, image.data());
  EXPECT_EQ(image, expected);
}

TEST(SentenceTest, DecodeKeepsEveryStoredByteIncludingADamagedCount) {
  std::vector<uint8_t> image(kSentenceSize, 0);
  image[0] = 200;
  // Odd offsets are the low bytes; with the high bytes left at 0, each id reads as 42.
  for (size_t i = 1; i < kSentenceSize; i += 2) image[i] = 0x2A;  // 42
  image[59] = 0xFF;  // Words[30] = -1
  image[60] = 0xFF;
  const Sentence s = DecodeSentence(image.data());
  EXPECT_EQ(s.count, 200);
  EXPECT_EQ(s.Word(1), 42);
  EXPECT_EQ(s.Word(29), 42);
  EXPECT_EQ(s.Word(30), -1);

  std::vector<uint8_t> again(kSentenceSize, 0);
  EncodeSentence(s, again.data());
  EXPECT_EQ(again, image);
}

}  // namespace
}  // namespace orvanel
