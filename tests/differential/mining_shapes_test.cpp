// Think against the plain pair loop on histories shaped to stress the
// shortcuts of the mining pass: large families that yield one pattern,
// patterns stored before the pass, records with several possible patterns,
// many records sharing words, alternates that repeat every input word (alone
// and among records that repeat few), repeated input words, several
// variables, and one pattern reached by many pairs with different
// templates. Each shape is compared byte for byte with reference::Think
// after a whole Think, and after stops at seeded moments with the state the
// one-by-one pass is in at that moment.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brain.h"
#include "brain/test_util.h"
#include "case_files.h"
#include "reference.h"
#include "support/temp_dir.h"

namespace orvanel {
namespace {

using differential::DecodeRules;
using differential::EncodeRules;
using differential::WriteCase;
using testing::StopAtWrite;
using testing::TempDir;

// A history and rules file under construction, with a seeded source of
// choices. Words are plain ids; what they spell does not matter.
class Shaped {
 public:
  explicit Shaped(uint32_t seed) : rng_(seed) {}

  int Draw(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng_);
  }
  int16_t Word(int low, int high) {
    return static_cast<int16_t>(Draw(low, high));
  }

  void Add(const Sentence& input, const Sentence& alternate,
           const Sentence& response = {}, uint8_t rating = kGood) {
    HistoryRecord rec;
    rec.input = input;
    rec.alternate = alternate;
    rec.response = response;
    rec.rating = rating;
    history.push_back(rec);
  }

  void Store(const Sentence& pattern, const Sentence& templ, int32_t strength) {
    rules.push_back(RuleRecord{pattern, templ, strength});
  }

  // A sentence of `count` words drawn from low..high, repeats allowed.
  Sentence Random(int count, int low, int high) {
    Sentence s;
    s.count = static_cast<uint8_t>(count);
    for (int p = 1; p <= count; ++p) s.SetWord(p, Word(low, high));
    return s;
  }

  std::vector<HistoryRecord> history;
  std::vector<RuleRecord> rules;

 private:
  std::mt19937 rng_;
};

struct Shape {
  const char* name;
  std::function<void(Shaped&)> build;
};

const Shape kShapes[] = {
    {"a large family yields one pattern",
     [](Shaped& s) {
       for (int n = 0; n < 300; ++n) {
         const int16_t x = static_cast<int16_t>(100 + n);
         s.Add(Sentence::Of({10, 11, 12, x}), Sentence::Of({20, x}));
       }
     }},
    {"the family's pattern is stored before the pass",
     [](Shaped& s) {
       s.Store(Sentence::Of({10, 11, 12, -4}), Sentence::Of({99}), 7);
       s.Store(Sentence::Of({10, -2, 12, 13}), Sentence::Of({-2}), -3);
       for (int n = 0; n < 200; ++n) {
         const int16_t x = s.Word(100, 140);
         s.Add(Sentence::Of({10, 11, 12, x}), Sentence::Of({20, x}));
         if (n % 7 == 0) {
           s.Add(Sentence::Of({10, x, 12, 13}), Sentence::Of({x, 21}));
         }
       }
     }},
    {"records with several possible patterns",
     [](Shaped& s) {
       for (int n = 0; n < 250; ++n) {
         const int16_t a = s.Word(30, 36);
         const int16_t b = s.Word(40, 46);
         const int16_t c = s.Word(50, 52);
         switch (s.Draw(0, 3)) {
           case 0:
             s.Add(Sentence::Of({10, a, b, c}), Sentence::Of({a, b, c}));
             break;
           case 1:
             s.Add(Sentence::Of({10, a, b, c}), Sentence::Of({b, 21, a}));
             break;
           case 2:
             s.Add(Sentence::Of({10, a, b, c}), Sentence::Of({c, c, 22}));
             break;
           default:
             s.Add(Sentence::Of({10, a, b, c}), Sentence::Of({23, b, 24}));
         }
       }
     }},
    {"many records sharing a few words",
     [](Shaped& s) {
       for (int n = 0; n < 250; ++n) {
         const Sentence input = s.Random(s.Draw(2, 5), 1, 5);
         const Sentence alternate = s.Random(s.Draw(1, 3), 1, 6);
         s.Add(input, alternate, s.Random(2, 1, 6),
               static_cast<uint8_t>(s.Draw(0, 4)));
       }
     }},
    {"alternates that repeat every input word",
     [](Shaped& s) {
       for (int n = 0; n < 200; ++n) {
         // Eight or three distinct words, all repeated: too many possible
         // patterns to look up one by one, and few enough.
         const int count = s.Draw(0, 1) == 0 ? 8 : 3;
         Sentence input;
         input.count = static_cast<uint8_t>(count);
         const int base = s.Draw(0, 1) * 20;
         for (int p = 1; p <= count; ++p) {
           input.SetWord(p, static_cast<int16_t>(base + p +
                                                 (s.Draw(0, 3) == 0 ? 40 : 0)));
         }
         Sentence alternate = input;
         if (s.Draw(0, 4) == 0) alternate.SetWord(1, 99);
         s.Add(input, alternate);
       }
     }},
    {"records repeating every word among records repeating one or two",
     [](Shaped& s) {
       // One group (eight-word inputs and alternates): the records whose
       // alternates repeat all eight words are paired one by one, and are
       // also the earlier record of pairs with the others.
       for (int n = 0; n < 250; ++n) {
         const int16_t x = s.Word(20, 26);
         const int16_t y = s.Word(30, 33);
         const Sentence input = Sentence::Of({1, 2, 3, 4, 5, 6, x, y});
         switch (s.Draw(0, 3)) {
           case 0:
             s.Add(input, Sentence::Of({y, 6, 5, 4, 3, 2, 1, x}));
             break;
           case 1:
             s.Add(input, Sentence::Of({x, y, 90, 91, 92, 93, 94, 95}));
             break;
           default:
             s.Add(input, Sentence::Of({x, 90, 91, 92, 93, 94, 95, 96}));
         }
       }
     }},
    {"repeated words in inputs",
     [](Shaped& s) {
       for (int n = 0; n < 250; ++n) {
         const int16_t x = s.Word(20, 24);
         const int16_t y = s.Word(20, 26);
         s.Add(Sentence::Of({10, x, 11, y}), s.Draw(0, 1) == 0
                                                 ? Sentence::Of({x, y, 12})
                                                 : Sentence::Of({x, x, 12}));
       }
     }},
    {"patterns with several variables",
     [](Shaped& s) {
       for (int n = 0; n < 250; ++n) {
         const int16_t a = s.Word(30, 60);
         const int16_t b = s.Word(70, 100);
         const int16_t c = s.Word(110, 140);
         s.Add(Sentence::Of({10, a, 11, b, c}),
               s.Draw(0, 2) == 0 ? Sentence::Of({a, b, c, 12})
                                 : Sentence::Of({c, 13, a, b}));
       }
     }},
    {"one pattern from many pairs with different templates",
     [](Shaped& s) {
       // Two interleaved families whose members answer in three ways, so
       // the first pair of each pattern decides its template, and records
       // of one family come before and after those of the other.
       for (int n = 0; n < 300; ++n) {
         const int16_t x = s.Word(100, 400);
         const int16_t tail = s.Word(50, 52);
         if (s.Draw(0, 1) == 0) {
           s.Add(Sentence::Of({10, 11, x}), Sentence::Of({x, tail}));
         } else {
           s.Add(Sentence::Of({12, x, 13}), Sentence::Of({tail, x}));
         }
       }
     }},
};

constexpr uint32_t kSeeds = 6;

// The rules file of the one-by-one pass after its first `writes` writes:
// the appends first, then the strengths in index order.
std::vector<RuleRecord> AfterWrites(const std::vector<RuleRecord>& before,
                                    const std::vector<RuleRecord>& after,
                                    size_t writes) {
  const size_t appended = after.size() - before.size();
  std::vector<RuleRecord> rules(
      after.begin(),
      after.begin() + static_cast<std::ptrdiff_t>(before.size() +
                                                  std::min(writes, appended)));
  const size_t rescored = writes > appended ? writes - appended : 0;
  for (size_t r = rescored; r < rules.size(); ++r) {
    rules[r].strength = r < before.size() ? before[r].strength : 1;
  }
  return rules;
}

TEST(MiningShapesTest, ThinkWritesWhatThePlainPairLoopWrites) {
  for (const Shape& shape : kShapes) {
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
      SCOPED_TRACE(std::string(shape.name) + ", seed " + std::to_string(seed));
      Shaped s(seed);
      shape.build(s);
      const std::vector<RuleRecord> after =
          reference::Think(s.history, s.rules);
      TempDir dir;
      WriteCase(dir, s.history, s.rules);
      Brain brain(dir.path());
      ASSERT_TRUE(brain.OpenHistory());
      brain.Think();
      ASSERT_EQ(DecodeRules(dir.ReadBytes("orvanel.ars")), after);
      ASSERT_EQ(dir.ReadBytes("orvanel.ars"), EncodeRules(after));
      // The shape must give the new pass something to find.
      if (seed == 1 &&
          std::string(shape.name).find("stored") == std::string::npos) {
        EXPECT_GT(after.size(), s.rules.size());
      }
    }
  }
}

TEST(MiningShapesTest, AStopLeavesWhatTheOneByOnePassLeavesThere) {
  for (const Shape& shape : kShapes) {
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
      Shaped s(seed);
      shape.build(s);
      const std::vector<RuleRecord> after =
          reference::Think(s.history, s.rules);
      const size_t appended = after.size() - s.rules.size();
      const size_t writes = appended + after.size();
      // The first and last append, the first rewrite, and a seeded moment.
      std::mt19937 pick(seed);
      const size_t stops[] = {
          1, std::max<size_t>(appended, 1), appended + 1,
          std::uniform_int_distribution<size_t>(1, writes)(pick)};
      for (const size_t stop : stops) {
        SCOPED_TRACE(std::string(shape.name) + ", seed " +
                     std::to_string(seed) + ", stop at write " +
                     std::to_string(stop));
        TempDir dir;
        WriteCase(dir, s.history, s.rules);
        Brain brain(dir.path());
        ASSERT_TRUE(brain.OpenHistory());
        {
          StopAtWrite stopper(brain, static_cast<int>(stop));
          brain.Think();
        }
        ASSERT_EQ(dir.ReadBytes("orvanel.ars"),
                  EncodeRules(AfterWrites(s.rules, after, stop)));
        // The next Think ends where an uninterrupted one would have.
        brain.stop_flag() = false;
        brain.Think();
        ASSERT_EQ(dir.ReadBytes("orvanel.ars"), EncodeRules(after));
      }
    }
  }
}

}  // namespace
}  // namespace orvanel
