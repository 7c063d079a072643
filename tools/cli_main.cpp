// orvanel-cli: the brain of Orvanel from a terminal.
//
// main() only wires things up: it declares the global options, lets each
// command group add its subcommands, parses the command line and runs the
// chosen command. Usage errors end with exit status 2 and a one-line hint;
// errors of a command end with one line on standard error and status 1.
//
// ORVANEL_RANDOM_SEED=N (a decimal number; empty counts as unset) in the
// environment makes every random draw of the run repeatable: the random
// theory's answers and sureties, the tie-break of Best Response and the
// theorizer of Wild Response. Tests use it; without it the generator is
// seeded from the clock.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "files/data_directory_handle.h"
#include "files/temporary_files.h"
#include "option_errors.h"
#include "program_version.h"
#include "util/decimal_numbers.h"
#include "util/message_text.h"
#include "util/random.h"
#include "util/terminal_text.h"

namespace orvanel::cli {

namespace {

// What a bare "--wait" becomes: a negative wait, until the lock is free.
constexpr const char* kWaitUntilFree = "-1";

// Reports a failed parse: help when it was asked for, otherwise the error
// and where to read more, and returns the exit status.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
    return app.exit(error);  // --help
  }
  std::string command;
  for (const CLI::App* sub : app.get_subcommands()) command = sub->get_name();
  std::string message = DescribeUsageError(app, error, &CutForMessage);
  // Without a command, CLI11 only says that one is required; the first
  // word it could not place says more.
  const bool no_command =
      command.empty() && dynamic_cast<const CLI::RequiredError*>(&error);
  const std::vector<std::string> leftover = app.remaining();
  if (no_command && !leftover.empty()) {
    const std::string& first = leftover.front();
    message =
        (first.rfind('-', 0) == 0 ? "unknown option '" : "unknown command '") +
        CutForMessage(first) + "'";
  }
  const std::string help =
      std::string(kToolName) + (command.empty() ? "" : " " + command);
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for usage.\n", kToolName,
               EscapeForTerminal(message).c_str(), help.c_str());
  return kExitUsage;
}

// "--wait" takes its value only in the attached form "--wait=SECONDS", as
// GNU tools do with optional values: "import --wait lessons.tsv" must not
// read the file name as a number. So a bare "--wait" is spelled out before
// CLI11 sees it.
std::vector<std::string> SpellOutBareWait(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--wait") arg = std::string("--wait=") + kWaitUntilFree;
  }
  return args;
}

// The longest wait --wait takes, in seconds.
constexpr double kLongestWait = 1e9;

// Reads a --wait value: seconds from 0 to kLongestWait, or the mark that a
// bare "--wait" was spelled out to (wait until free, a negative wait).
// Returns nothing, after setting `problem`, for anything else.
std::optional<double> WaitSeconds(const std::string& text,
                                  std::string* problem) {
  if (text == kWaitUntilFree) return -1;
  return ReadDecimalSeconds(text, kLongestWait, problem);
}

// Seeds the generator from ORVANEL_RANDOM_SEED when it is set. Returns
// false, after saying why, when it is set but not a decimal number.
bool SeedFromEnvironment() {
  const char* text = std::getenv("ORVANEL_RANDOM_SEED");
  if (text == nullptr || *text == '\0') return true;
  std::string problem;
  const std::optional<uint64_t> seed = ReadUnsignedWholeNumber(text, &problem);
  if (!seed) {
    std::fprintf(stderr, "%s: ORVANEL_RANDOM_SEED: %s\n", kToolName,
                 EscapeForTerminal(problem).c_str());
    return false;
  }
  SeedRandom(*seed);
  return true;
}

// The options that come before (or after) any command.
void AddGlobalOptions(CLI::App& app, GlobalOptions& options,
                      std::string& wait_text) {
  app.add_option("--dir", options.dir,
                 "Directory of the three files (default: the working "
                 "directory)")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));
  app.add_option("--wait", wait_text,
                 "Commands that write: when another program is using the "
                 "files, wait up to SECONDS for it (--wait alone: until it "
                 "has finished) instead of about 2 seconds")
      ->type_name("[=SECONDS]")
      ->check([](const std::string& text) {
        std::string problem;
        WaitSeconds(text, &problem);
        return problem;
      });
  app.add_flag("--verbose", options.verbose,
               "Say on standard error what was left undone (ask, explain: "
               "new words not saved while another program writes)");
  app.add_flag("--exact-text", options.exact_text,
               "Give the text of ask, explain, add, chat and import to the "
               "tokenizer byte for byte, as the window does: no folding of "
               "curly quotes and accented letters to plain ones, and no word "
               "about what cannot be read");
}

int Main(int argc, char** argv) {
  if (!SeedFromEnvironment()) return kExitUsage;
  // Ctrl-C or SIGTERM in the middle of a file's replacement leaves no
  // temporary file behind (commands that handle the signals themselves
  // override this while they run).
  RemoveTemporaryFilesOnSignals();
  CLI::App app(
      "The brain of Orvanel from a terminal: ask it, teach it, let it think "
      "and look inside its three files (orvanel.dic, orvanel.hst, "
      "orvanel.ars).",
      kToolName);
  app.set_version_flag("--version", VersionLine(kToolName),
                       "Print the version and exit");
  // A user speaks of commands (CommandSet lists them under "Commands:").
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.require_subcommand(1);
  // --dir may also follow the command.
  app.fallthrough();
  app.footer(
      "Exit status: 0 success, 1 refusal, problem or error, 2 usage error, "
      "130 (143 for SIGTERM) import, forget, think, evaluate or a wait for "
      "another program stopped by Ctrl-C. "
      "ORVANEL_RANDOM_SEED=N in the environment makes the random draws "
      "repeatable.");
  GlobalOptions options;
  std::string wait_text;  // as typed: see number_options.h
  AddGlobalOptions(app, options, wait_text);

  CommandSet commands(app, options);
  AddRespondCommands(commands);
  AddChatCommand(commands);
  AddHistoryCommands(commands);
  AddThinkCommand(commands);
  AddEvaluateCommand(commands);
  AddDumpCheckCommands(commands);

  std::vector<std::string> args = SpellOutBareWait(argc, argv);
  std::reverse(args.begin(), args.end());  // CLI11 takes them last first
  try {
    app.parse(args);
  } catch (const CLI::ParseError& error) {
    return ReportParseError(app, error);
  }
  if (!wait_text.empty()) {
    std::string problem;
    options.wait_seconds =
        WaitSeconds(wait_text, &problem).value_or(kDefaultLockWaitSeconds);
  }
  try {
    // Every file of the command is reached through this one opening of
    // the data directory, however its path changes meanwhile.
    const DataDirectoryHandle data_directory(options.dir);
    return commands.RunParsed();
  } catch (const CommandInterrupted& error) {
    std::fprintf(stderr, "%s: %s\n", kToolName,
                 EscapeForTerminal(error.what()).c_str());
    return error.status();
  } catch (const std::exception& error) {
    // The message may quote a path, a line or a word of a file.
    std::fprintf(stderr, "%s: %s\n", kToolName,
                 EscapeForTerminal(error.what()).c_str());
    return kExitFailure;
  }
}

}  // namespace

}  // namespace orvanel::cli

int main(int argc, char** argv) { return orvanel::cli::Main(argc, argv); }
