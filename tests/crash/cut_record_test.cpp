// A record cut short by a kill, made by hand.
//
// A kill can cut the one write of a record where it crosses a page (see
// crash_checks.h), but it happens so rarely that the kill tests may never
// see it. So the state is built here: the files as they stand while the
// record is being written, with only its first bytes in the file. "check"
// must report nothing but the cut record (which the kill tests tolerate),
// and the command run again must write over it and end with the files a
// run that was never killed writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "crash_checks.h"
#include "crash_test.h"
#include "data_snapshot.h"
#include "family_history.h"
#include "records/records.h"

namespace orvanel::testing {
namespace {

class CutRecordTest : public CrashTest {
 protected:
  CliResult Run(std::vector<std::string> args) {
    return RunCli(Command(std::move(args)), io_.path());
  }

  std::string WriteLines(size_t first, size_t last) {
    const std::string path = io_.File("import.tsv");
    std::ofstream(path, std::ios::binary) << JoinLines(lines_, first, last);
    return path;
  }

  std::vector<std::string> lines_ = MakeFamilyHistory(40, 11);
};

TEST_F(CutRecordTest, ACutRecordIsTheOneFindingAndTheNextRunWritesOverIt) {
  static const struct {
    const char* name;
    const char* file;  // the file whose last record is cut
    size_t cut_after;  // bytes of the record that reached the file
  } kCases[] = {
      {"history record cut in its input", kHistoryFile, 40},
      {"history record cut in its alternate", kHistoryFile, 150},
      {"rule cut in its pattern", kRulesFile, 30},
      {"rule cut in its strength", kRulesFile, 124},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    const bool history = std::string(test_case.file) == kHistoryFile;
    DataSnapshot{}.Restore(work_.path());
    ASSERT_EQ(Run({"import", WriteLines(0, 30)}).status, 0);
    if (history) {
      const DataSnapshot before = DataSnapshot::Take(work_.path());
      const std::vector<std::string> import = {"import", WriteLines(30, 40)};
      ASSERT_EQ(Run(import).status, 0);
      const DataSnapshot complete = DataSnapshot::Take(work_.path());

      // The dictionary was saved, and record 30 was being written.
      DataSnapshot cut = before;
      cut.dictionary = complete.dictionary;
      cut.history->insert(
          cut.history->end(),
          complete.history->begin() + 30 * kHistoryRecordSize,
          complete.history->begin() +
              static_cast<long>(30 * kHistoryRecordSize + test_case.cut_after));
      cut.Restore(work_.path());
      bool partial = false;
      EXPECT_TRUE(CheckAccepts(Run({"check"}), kHistoryFile, &partial));
      EXPECT_TRUE(partial);

      ASSERT_EQ(Run(import).status, 0);
      EXPECT_EQ(DataSnapshot::Take(work_.path()).history, complete.history);
    } else {
      const std::vector<std::string> think = {"think", "--quiet"};
      const DataSnapshot before = DataSnapshot::Take(work_.path());
      ASSERT_EQ(Run(think).status, 0);
      const DataSnapshot complete = DataSnapshot::Take(work_.path());
      const size_t rules = complete.rules->size() / kRuleRecordSize;
      ASSERT_GE(rules, 2u) << "the history should teach at least two rules";

      // Mining had appended rule 0 and was writing rule 1.
      DataSnapshot cut = before;
      cut.rules.emplace(kRuleRecordSize + test_case.cut_after);
      for (size_t rule = 0; rule < 2; ++rule) {
        RuleRecord rec =
            DecodeRuleRecord(&(*complete.rules)[rule * kRuleRecordSize]);
        rec.strength = 1;
        Bytes image(kRuleRecordSize);
        EncodeRuleRecord(rec, image.data());
        std::copy(
            image.begin(),
            image.begin() + static_cast<long>(rule == 0 ? kRuleRecordSize
                                                        : test_case.cut_after),
            cut.rules->begin() + static_cast<long>(rule * kRuleRecordSize));
      }
      cut.Restore(work_.path());
      bool partial = false;
      EXPECT_TRUE(CheckAccepts(Run({"check"}), kRulesFile, &partial));
      EXPECT_TRUE(partial);

      ASSERT_EQ(Run(think).status, 0);
      EXPECT_EQ(DataSnapshot::Take(work_.path()).rules, complete.rules);
    }
  }
}

}  // namespace
}  // namespace orvanel::testing
