// What every command of orvanel-cli shares.
//
// The tool is one CLI11 application with one subcommand per command. Each
// command group (commands_*.cpp) registers its subcommands on a CommandSet
// together with the function that runs each one; main() parses the command
// line and then runs the one the user named. Adding a command is one file
// with an Add...Commands() function and one line in cli_main.cpp.
//
// Exit statuses are the same for every command:
//
//   0    success ("check": the files are clean)
//   1    a refusal, a problem found, or an error (one line on stderr)
//   2    a usage error: unknown command, bad option or bad argument
//   130  "import" or "forget" stopped by Ctrl-C, with nothing changed,
//        "think" or "evaluate" stopped early by Ctrl-C, or a wait for the data
//        directory's lock ended by Ctrl-C; 143 the same for SIGTERM
//
// A command ends with an error by raising CommandError (or letting one of
// the brain's OrvanelError exceptions pass); main() prints its message as
// one line on standard error and exits with status 1.
#ifndef ORVANEL_TOOLS_CLI_H_
#define ORVANEL_TOOLS_CLI_H_

#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvanel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

inline constexpr const char* kToolName = "orvanel-cli";

// How long a writing command waits for the data directory's lock by
// default: long enough for a short holder, such as an "ask" saving its
// words, to finish.
inline constexpr double kDefaultLockWaitSeconds = 2.0;

// Options that apply to every command.
struct GlobalOptions {
  std::string dir;  // where the three files are; empty: the working directory
  // How long a writing command waits for the lock; negative: until free.
  double wait_seconds = kDefaultLockWaitSeconds;
  bool verbose = false;  // notes on standard error about what was not done
  // Text goes to the tokenizer byte for byte, as the window hands it over,
  // instead of being read as typed text (operations/typed_input.h).
  bool exact_text = false;
};

// An error that ends a command with one line on standard error.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command ended early by Ctrl-C (exit status 130) or SIGTERM (143).
class CommandInterrupted : public CommandError {
 public:
  explicit CommandInterrupted(const std::string& message,
                              int status = kExitInterrupted)
      : CommandError(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// The subcommands of the tool and what each runs.
class CommandSet {
 public:
  using Action = std::function<int()>;

  CommandSet(CLI::App& app, const GlobalOptions& options)
      : app_(app), options_(options) {}

  CommandSet(const CommandSet&) = delete;
  CommandSet& operator=(const CommandSet&) = delete;

  // Adds the subcommand `name`; `run` is called after a successful parse
  // when the user named it, and returns the exit status. Returns the
  // subcommand so that the caller can add its options. Pass an empty
  // `description` to keep a command out of the help listing.
  CLI::App* Add(const std::string& name, const std::string& description,
                Action run);

  // Runs the command that the parse selected and returns its exit status.
  // REQUIRES: the application parsed successfully.
  int RunParsed() const;

  const GlobalOptions& options() const { return options_; }

 private:
  CLI::App& app_;
  const GlobalOptions& options_;
  std::vector<std::pair<CLI::App*, Action>> commands_;
};

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_CLI_H_
