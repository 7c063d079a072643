// A fixture for tests that fill a history by hand and look at what the
// brain makes of it: a brain with no theories over a temporary directory,
// its history open, and short ways to make sentences and add records.
#ifndef ORVANEL_TESTS_BRAIN_HISTORY_BRAIN_TEST_H_
#define ORVANEL_TESTS_BRAIN_HISTORY_BRAIN_TEST_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "brain.h"
#include "support/temp_dir.h"
#include "test_util.h"

namespace orvanel::testing {

class HistoryBrainTest : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(brain_.OpenHistory()); }

  // The sentence of `text`; its new words join the dictionary.
  Sentence S(const std::string& text) { return brain_.TextToSentence(text); }

  // Appends the exchange; an empty alternate is none.
  void Add(const char* input, const char* response, uint8_t rating,
           const char* alternate = "") {
    brain_.AddHistory(
        MakeHistoryRecord(S(input), S(response), rating, S(alternate)));
  }

 protected:
  TempDir dir_;
  Brain brain_{dir_.path(), {}};
};

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_BRAIN_HISTORY_BRAIN_TEST_H_
