// "Added" means on disk: a command that reports a change has forced it to
// the storage device first. Traced with strace: every data file written
// (the history, the rules, a temporary file that replaces one) is flushed
// after its last write, and a rename's directory after the rename, before
// the success line reaches standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

class DurabilityTest : public CliTest {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/strace", X_OK) != 0) {
      GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    }
  }

  // Runs `args` under strace and returns the trace's lines.
  std::vector<std::string> Traced(const std::vector<std::string>& args) {
    const std::string trace = io_.File("trace.txt");
    // LeakSanitizer cannot work in a traced process (sanitizer builds).
    const CliResult result = RunUnder(
        {"/usr/bin/strace", "-f", "-y", "-qq", "-o", trace, "-E",
         "ASAN_OPTIONS=detect_leaks=0", "-e",
         "trace=write,pwrite64,fsync,fdatasync,rename,renameat,renameat2"},
        args);
    EXPECT_EQ(result.status, 0) << result.err;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempDir io_;
};

// What a trace line did to which file: "pwrite64(4</d/orvanel.hst>, ...".
struct Call {
  std::string name;
  std::string file;
};

Call Parse(const std::string& line) {
  static const std::regex kCall(R"(^\d+\s+(\w+)\((?:\d+<([^>]*)>)?)");
  std::smatch match;
  if (!std::regex_search(line, match, kCall)) return {};
  return {match[1], match[2]};
}

bool IsDataFile(const std::string& path) {
  static const std::regex kData(
      R"(/orvanel\.(hst|ars|dic)(\.tmp\.\d+\.\d+)?$)");
  return std::regex_search(path, kData);
}

TEST_F(DurabilityTest, EverythingWrittenIsFlushedBeforeSuccessIsSaid) {
  Import(kMiningHistory);
  const std::string lessons = io_.File("more.tsv");
  std::ofstream(lessons) << "my cat is tom\tnice cat\tgood\n"
                            "my dog is rex\tnice dog\tgood\n";
  static const struct {
    const char* name;
    std::vector<std::string> args;
  } kCases[] = {
      {"add", {"add", "--input", "a quite new sentence", "--response", "yes"}},
      {"import", {"import", ""}},
      {"think", {"think", "--quiet"}},
      {"forget", {"forget", "0"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    if (args[0] == "import") args[1] = lessons;
    const std::vector<std::string> trace = Traced(args);

    // The file of each unflushed write, and the directories of renames.
    std::map<std::string, size_t> unflushed;  // file -> line of its write
    size_t success = 0;
    for (size_t i = 0; i < trace.size() && success == 0; ++i) {
      const Call call = Parse(trace[i]);
      if (call.name == "write" && trace[i].find("(1<") != std::string::npos) {
        success = i;  // the first line on standard output
      } else if ((call.name == "write" || call.name == "pwrite64") &&
                 IsDataFile(call.file)) {
        unflushed[call.file] = i;
      } else if (call.name == "fsync" || call.name == "fdatasync") {
        unflushed.erase(call.file);
      } else if (call.name.rfind("rename", 0) == 0) {
        // The directory holds the new name: it must be flushed too.
        unflushed[data().path() + " (after a rename)"] = i;
      }
      if (call.name == "fsync" && (call.file == data().path() ||
                                   call.file + "/" == data().path() + "/")) {
        unflushed.erase(data().path() + " (after a rename)");
      }
    }
    ASSERT_GT(success, 0u) << "nothing said on standard output";
    for (const auto& [file, line] : unflushed) {
      ADD_FAILURE() << file << " written at trace line " << line + 1
                    << " and not flushed before the success line "
                    << success + 1 << ": " << trace[success];
    }
  }
}

}  // namespace
}  // namespace orvanel::testing
