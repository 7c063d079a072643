// The desktop program's command line: where the files go, help, version and
// usage errors, each answered without opening a window.

#include "start_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_version.h"
#include "support/temp_dir.h"

namespace orvanel::app {
namespace {

// Checks ParseStartCommandLine by giving it argument lists and comparing the request it returns
// and the text it writes to its two streams. Parse plays the part of main: it builds an argv,
// hands over string streams in place of the console and gathers the results in one Parsed. The
// tests then go through the outcomes: a request to open a window, a printed answer with kExitOk,
// or a sentence on err with kExitUsage. They share no state and need no order among them.
struct Parsed {
  StartRequest request;
  std::string out;
  std::string err;
};

Parsed Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"orvanel"};
  // The pointers lead into the strings of args, which must therefore stay unchanged until the
  // parser has returned.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  Parsed parsed;
  // The count includes the program name, so {"--dir", "x"} is passed as 3.
  parsed.request = ParseStartCommandLine(static_cast<int>(argv.size()),
                                         argv.data(), out, err);
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

TEST(StartOptionsTest, ThePlaceOfTheFiles) {
  testing::TempDir folder;
  // FOLDER marks where the path of the temporary folder goes; the loop below fills it in.
  static const struct {
    std::vector<std::string> args;
    DataPlace place;
    bool gives_directory;
  } kCases[] = {
      {{}, DataPlace::kWorkingDirectory, false},
      {{"--user-data"}, DataPlace::kUserData, false},
      {{"--dir", "FOLDER"}, DataPlace::kDirectory, true},
      {{"--dir=FOLDER"}, DataPlace::kDirectory, true},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      // A search, not a comparison, because in --dir=FOLDER the word starts at index 6. The 6 in
      // the replacement is the length of FOLDER itself.
      if (const size_t at = arg.find("FOLDER"); at != std::string::npos) {
        arg.replace(at, 6, folder.path());
      }
    }
    SCOPED_TRACE(::testing::PrintToString(args));
    const Parsed parsed = Parse(args);
    EXPECT_TRUE(parsed.request.open_window);
    EXPECT_EQ(parsed.request.place, c.place);
    // Without --dir the request must carry no directory at all.
    EXPECT_EQ(parsed.request.directory, c.gives_directory ? folder.path() : "");
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, "");
  }
}

TEST(StartOptionsTest, ChatOpensTheConversationWindowWhereverTheFilesAre) {
  testing::TempDir folder;
  static const struct {
    std::vector<std::string> args;
    bool chat;
    DataPlace place;
  } kCases[] = {
      {{}, false, DataPlace::kWorkingDirectory},
      {{"--chat"}, true, DataPlace::kWorkingDirectory},
      {{"--chat", "--user-data"}, true, DataPlace::kUserData},
      {{"--dir", "FOLDER", "--chat"}, true, DataPlace::kDirectory},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      // Here FOLDER is always an argument of its own, so comparing the whole string is enough.
      if (arg == "FOLDER") arg = folder.path();
    }
    SCOPED_TRACE(::testing::PrintToString(args));
    const Parsed parsed = Parse(args);
    EXPECT_TRUE(parsed.request.open_window);
    EXPECT_EQ(parsed.request.chat, c.chat);
    EXPECT_EQ(parsed.request.place, c.place);
    EXPECT_EQ(parsed.err, "");
  }
  EXPECT_NE(Parse({"--help"}).out.find("--chat"), std::string::npos);
}

TEST(StartOptionsTest, HelpAndVersionEndAtOnce) {
  const Parsed help = Parse({"--help"});
  EXPECT_FALSE(help.request.open_window);
  EXPECT_EQ(help.request.exit_status, kExitOk);
  // Only these parts are fixed; the wording around them may change without breaking the test.
  for (const char* part :
       {"Usage: orvanel [OPTIONS]", "--dir DIR", "--user-data",
        "$XDG_DATA_HOME/orvanel", "--version", "orvanel-cli"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.err, "");

  const Parsed version = Parse({"--version"});
  EXPECT_FALSE(version.request.open_window);
  EXPECT_EQ(version.request.exit_status, kExitOk);
  EXPECT_EQ(version.out,
            std::string("orvanel (Orvanel) ") + kProgramVersion + "\n");
}

TEST(StartOptionsTest, UsageErrorsAreSentencesWithAHint) {
  testing::TempDir folder;
  // Gives --dir a path that exists but is no directory, which must be told apart from a missing
  // one.
  folder.WriteBytes("a-file", {'x'});
  // The two options that exclude each other are tried in both orders and must give the same
  // sentence.
  const std::vector<std::pair<std::vector<std::string>, std::string>> kCases = {
      {{"--dir", "/no/such/folder"},
       "--dir: there is no directory '/no/such/folder'"},
      {{"--dir", folder.File("a-file")},
       "--dir: '" + folder.File("a-file") + "' is a file, not a directory"},
      {{"--dir"}, "--dir needs a value"},
      {{"--dir", folder.path(), "--user-data"},
       "--dir and --user-data cannot be given together"},
      {{"--user-data", "--dir", folder.path()},
       "--dir and --user-data cannot be given together"},
      {{"notes.txt"}, "unexpected argument 'notes.txt'"},
      {{"--data"}, "unknown option '--data'"},
  };
  for (const auto& [args, sentence] : kCases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Parsed parsed = Parse(args);
    EXPECT_FALSE(parsed.request.open_window);
    EXPECT_EQ(parsed.request.exit_status, kExitUsage);
    // The whole text is compared: {"--dir"} must give "orvanel: --dir needs a value", then the
    // hint on a line of its own.
    EXPECT_EQ(parsed.err,
              "orvanel: " + sentence + "\nRun 'orvanel --help' for usage.\n");
    EXPECT_EQ(parsed.out, "");
  }
}

}  // namespace
}  // namespace orvanel::app
