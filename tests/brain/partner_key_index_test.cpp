// PartnerKeyIndex: the roles mining pairs, one group at a time.
#include "rules/partner_key_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "brain.h"
#include "history_brain_test.h"
#include "rules/mining_candidates.h"
#include "support/temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using testing::MakeHistoryRecord;
using testing::TempDir;

class PartnerKeyIndexTest : public testing::HistoryBrainTest {
 protected:
  // Adds a record with this input and alternate (rated Good, no response).
  void Add(const std::string& input, const std::string& alternate) {
    brain_.AddHistory(MakeHistoryRecord(brain_.TextToSentence(input), {}, kGood,
                                        brain_.TextToSentence(alternate)));
  }

  // Lists the roles of `group` of the history as it is now.
  void List(uint32_t group) {
    candidates_ = std::make_unique<MiningCandidates>(
        brain_, brain_.HistoryCount(), &stop_);
    index_ = std::make_unique<PartnerKeyIndex>(*candidates_, stop_);
    ASSERT_LT(group, candidates_->GroupCount());
    ASSERT_TRUE(index_->List(group));
  }

  // The positions of the listed roles, in listing order.
  std::vector<uint32_t> Positions() const {
    std::vector<uint32_t> positions;
    for (const PartnerKeyIndex::Role& role : index_->roles()) {
      positions.push_back(role.position);
    }
    return positions;
  }

  std::atomic<bool> stop_{false};
  std::unique_ptr<MiningCandidates> candidates_;
  std::unique_ptr<PartnerKeyIndex> index_;
};

TEST_F(PartnerKeyIndexTest, RolesThatKeepTheSameWordsShareAKeyInHistoryOrder) {
  // Each repeats one word, keeps the other three, in any order: one key.
  Add("my colour is red", "i like red");
  Add("colour my is blue", "i like blue");
  Add("is colour my green", "i like green");
  List(0);
  ASSERT_EQ(index_->roles().size(), 3u);
  EXPECT_EQ(Positions(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(index_->roles()[0].key, index_->roles()[1].key);
  EXPECT_EQ(index_->roles()[1].key, index_->roles()[2].key);
}

TEST_F(PartnerKeyIndexTest, EachNonEmptySetOfRepeatedWordsIsOneRole) {
  static const struct {
    const char* input;
    const char* alternate;
    size_t roles;
  } kCases[] = {
      {"a b c d", "x y z", 0},     // repeats nothing: pairs with nothing
      {"a b c d", "a x y", 1},     // one repeated word
      {"a b a d", "a x y", 1},     // a word at two places is one word
      {"a b c d", "c a b", 7},     // three repeated words: 2^3 - 1 roles
      {"a b c d", "d a b", 7},     //
      {"a b c d", "a b c d", 15},  // every word repeated
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.input) + " / " + c.alternate);
    TempDir dir;
    Brain brain(dir.path(), {});
    ASSERT_TRUE(brain.OpenHistory());
    brain.AddHistory(MakeHistoryRecord(brain.TextToSentence(c.input), {}, kGood,
                                       brain.TextToSentence(c.alternate)));
    const MiningCandidates candidates(brain, brain.HistoryCount(), &stop_);
    PartnerKeyIndex index(candidates, stop_);
    ASSERT_TRUE(index.List(0));
    EXPECT_EQ(index.roles().size(), c.roles);
    std::set<uint8_t> subsets;
    for (const PartnerKeyIndex::Role& role : index.roles()) {
      subsets.insert(role.subset);
    }
    EXPECT_EQ(subsets.size(), c.roles);  // each set once
    EXPECT_TRUE(index.wide().empty());
  }
}

TEST_F(PartnerKeyIndexTest, AMemberRepeatingMoreThanSixWordsIsListedAsWide) {
  Add("a b c d e f g h", "a b c d e f g x");  // seven repeated words
  Add("a b c d e f g i", "a b x x x x x x");  // two
  List(0);
  EXPECT_EQ(index_->roles().size(), 3u);
  EXPECT_EQ(Positions(), (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(std::vector<uint32_t>(index_->wide().begin(), index_->wide().end()),
            std::vector<uint32_t>{0});
  EXPECT_TRUE(index_->HasWideBefore(1));
  EXPECT_FALSE(index_->HasWideBefore(0));
}

TEST_F(PartnerKeyIndexTest, RolesAreSortedByKeyThenPositionWithinOneGroup) {
  // Two groups: four-word inputs with three-word alternates, and the rest.
  const char* const kInputs[] = {"a b c d", "b c d e", "a c d b", "e d c b",
                                 "a b e d", "d c b a", "c a e b", "b a d c"};
  // Enough rounds for more than a thousand roles, which are moved between
  // several buckets before they are sorted.
  for (int round = 0; round < 40; ++round) {
    for (const char* input : kInputs) {
      Add(input, "a b e");
      Add(input, "c d");
    }
  }
  List(0);
  const std::span<const PartnerKeyIndex::Role> roles = index_->roles();
  // Every role of every member once: none lost or doubled on the way.
  size_t expected = 0;
  for (const uint32_t position : candidates_->Group(0)) {
    const MiningCandidates::Candidate& c = candidates_->candidates()[position];
    PartnerKeyIndex::CandidateWords words;
    PartnerKeyIndex::WordsOf(candidates_->InputWords(c),
                             candidates_->AlternateWords(c), words);
    expected += (size_t{1} << words.repeated_count) - 1;
  }
  EXPECT_GT(expected, 1000u);
  EXPECT_EQ(roles.size(), expected);
  std::set<std::pair<uint32_t, uint8_t>> distinct;
  for (const PartnerKeyIndex::Role& role : roles) {
    distinct.insert({role.position, role.subset});
  }
  EXPECT_EQ(distinct.size(), roles.size());
  for (size_t n = 0; n < roles.size(); ++n) {
    EXPECT_EQ(candidates_->candidates()[roles[n].position].group, 0u);
    if (n == 0) continue;
    EXPECT_TRUE(roles[n - 1].key < roles[n].key ||
                (roles[n - 1].key == roles[n].key &&
                 roles[n - 1].position < roles[n].position))
        << "at " << n;
  }
}

TEST_F(PartnerKeyIndexTest, AStopListsNothing) {
  Add("my colour is red", "i like red");
  Add("my colour is blue", "i like blue");
  List(0);
  ASSERT_FALSE(index_->roles().empty());
  stop_ = true;
  EXPECT_FALSE(index_->List(0));
  EXPECT_TRUE(index_->roles().empty());
  EXPECT_TRUE(index_->wide().empty());
}

}  // namespace
}  // namespace orvanel
