// orvanel-cli: the brain of Orvanel from a terminal.
//
// main() only wires things up: it declares the global options, lets each
// command group add its subcommands, parses the command line and runs the
// chosen command. Usage errors end with exit status 2 and a one-line hint;
// errors of a command end with one line on standard error and status 1.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "terminal_text.h"

namespace orvanel::cli {

namespace {

// Reports a failed parse: help when it was asked for, otherwise the error
// and where to read more, and returns the exit status.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
    return app.exit(error);  // --help
  }
  std::string command;
  for (const CLI::App* sub : app.get_subcommands()) command = sub->get_name();
  std::string message = error.what();
  // Without a command, CLI11 only says that one is required; the first
  // word it could not place says more.
  const bool no_command =
      command.empty() && dynamic_cast<const CLI::RequiredError*>(&error);
  const std::vector<std::string> leftover = app.remaining();
  if (no_command && !leftover.empty()) {
    const std::string& first = leftover.front();
    message =
        (first.rfind('-', 0) == 0 ? "unknown option '" : "unknown command '") +
        first + "'";
  } else if (no_command) {
    message = "a command is required";
  }
  const std::string help =
      std::string(kToolName) + (command.empty() ? "" : " " + command);
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for usage.\n", kToolName,
               EscapeForTerminal(message).c_str(), help.c_str());
  return kExitUsage;
}

int Main(int argc, char** argv) {
  CLI::App app(
      "The brain of Orvanel from a terminal: ask it, teach it, let it think "
      "and look inside its three files (orvanel.dic, orvanel.hst, "
      "orvanel.ars).",
      kToolName);
  app.require_subcommand(1);
  // --dir may also follow the command.
  app.fallthrough();
  app.footer(
      "Exit status: 0 success, 1 refusal, problem or error, 2 usage error, "
      "130 think stopped by Ctrl-C.");
  GlobalOptions options;
  app.add_option("--dir", options.dir,
                 "Directory of the three files (default: the working "
                 "directory)")
      ->check(CLI::ExistingDirectory);

  CommandSet commands(app, options);
  AddRespondCommands(commands);
  AddChatCommand(commands);
  AddHistoryCommands(commands);
  AddThinkCommand(commands);
  AddDumpCheckCommands(commands);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return ReportParseError(app, error);
  }
  try {
    return commands.RunParsed();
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
