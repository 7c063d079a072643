// The byte images of history and rule records.
#include "records/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_util.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;
using testing::MakeHistoryRecord;
using testing::MakeRule;

TEST(RecordsTest, HistoryRecordImageMatchesHandWrittenBytes) {
  const HistoryRecord rec = MakeHistoryRecord(
      /*input=*/Sentence::Of({1, 258}), /*response=*/Sentence::Of({-1}),
      /*rating=*/kFair, /*alternate=*/Sentence::Of({0x7FFF}),
      /*response_id=*/0x01020304);

  std::vector<uint8_t> expected(188, 0);
  // Input at 0: count 2, ids 1 and 258.
  expected[0] = 2;
  expected[1] = 0x01;
  expected[3] = 0x02;
  expected[4] = 0x01;
  // Response at 61: count 1, id -1.
  expected[61] = 1;
  expected[62] = 0xFF;
  expected[63] = 0xFF;
  // ResponseID at 122, little-endian.
  expected[122] = 0x04;
  expected[123] = 0x03;
  expected[124] = 0x02;
  expected[125] = 0x01;
  // Rating at 126.
  expected[126] = 3;
  // Alternate at 127: count 1, id 32767.
  expected[127] = 1;
  expected[128] = 0xFF;
  expected[129] = 0x7F;

  std::vector<uint8_t> image(kHistoryRecordSize, 0xCC);
  EncodeHistoryRecord(rec, image.data());
  EXPECT_EQ(image, expected);
  EXPECT_EQ(DecodeHistoryRecord(expected.data()), rec);
}

TEST(RecordsTest, NegativeResponseIdIsStoredInTwosComplement) {
  const HistoryRecord rec =
      MakeHistoryRecord(Sentence{}, Sentence{}, kBad, Sentence{}, -2);
  std::vector<uint8_t> image(kHistoryRecordSize);
  EncodeHistoryRecord(rec, image.data());
  EXPECT_EQ(image[122], 0xFE);
  EXPECT_EQ(image[123], 0xFF);
  EXPECT_EQ(image[124], 0xFF);
  EXPECT_EQ(image[125], 0xFF);
  EXPECT_EQ(DecodeHistoryRecord(image.data()).response_id, -2);
}

TEST(RecordsTest, RuleRecordImageMatchesHandWrittenBytes) {
  const RuleRecord rule = MakeRule(/*pattern=*/Sentence::Of({5, -4}),
                                   /*templ=*/Sentence::Of({-4, 300}),
                                   /*strength=*/-2);

  std::vector<uint8_t> expected(126, 0);
  // Pattern at 0: count 2, ids 5 and -4.
  expected[0] = 2;
  expected[1] = 0x05;
  expected[3] = 0xFC;
  expected[4] = 0xFF;
  // Template at 61: count 2, ids -4 and 300 (0x012C).
  expected[61] = 2;
  expected[62] = 0xFC;
  expected[63] = 0xFF;
  expected[64] = 0x2C;
  expected[65] = 0x01;
  // Strength at 122: -2.
  expected[122] = 0xFE;
  expected[123] = 0xFF;
  expected[124] = 0xFF;
  expected[125] = 0xFF;

  std::vector<uint8_t> image(kRuleRecordSize, 0xCC);
  EncodeRuleRecord(rule, image.data());
  EXPECT_EQ(image, expected);
  EXPECT_EQ(DecodeRuleRecord(expected.data()), rule);
}

TEST(RecordsTest, StrengthUsesAllFourBytes) {
  const RuleRecord rule = MakeRule(Sentence{}, Sentence{}, 0x12345678);
  std::vector<uint8_t> image(kRuleRecordSize);
  EncodeRuleRecord(rule, image.data());
  EXPECT_EQ(image[122], 0x78);
  EXPECT_EQ(image[123], 0x56);
  EXPECT_EQ(image[124], 0x34);
  EXPECT_EQ(image[125], 0x12);
}

TEST(RecordsTest, DecodeKeepsDamagedCountsAndRatingsAsStored) {
  // A damaged file may hold any byte; decoding reports it faithfully and
  // leaves the range checks to the code that walks the sentence.
  const HistoryRecord rec =
      MakeHistoryRecord(DamagedSentence(31, 7), DamagedSentence(255, -1), 200,
                        DamagedSentence(40, 5000), 123);
  std::vector<uint8_t> image(kHistoryRecordSize);
  EncodeHistoryRecord(rec, image.data());
  EXPECT_EQ(image[0], 31);
  EXPECT_EQ(image[61], 255);
  EXPECT_EQ(image[126], 200);
  EXPECT_EQ(image[127], 40);
  EXPECT_EQ(DecodeHistoryRecord(image.data()), rec);

  const RuleRecord rule =
      MakeRule(DamagedSentence(31, -31), DamagedSentence(99, 1), -100000);
  std::vector<uint8_t> rule_image(kRuleRecordSize);
  EncodeRuleRecord(rule, rule_image.data());
  EXPECT_EQ(DecodeRuleRecord(rule_image.data()), rule);
}

}  // namespace
}  // namespace orvanel
