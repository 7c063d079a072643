/*
 * Turns argv into a StartRequest in one pass: CLI11 options are bound to local variables, parsing
 * fills them, and the results are copied into the request at the end. Help, version and usage
 * errors return earlier with open_window false, so place, directory and chat then keep their
 * defaults.
 */
#include "start_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "option_errors.h"
#include "program_version.h"

namespace orvanel::app {

StartRequest ParseStartCommandLine(int argc, const char* const* argv,
                                   std::ostream& out, std::ostream& err) {
  CLI::App app(
      "Orvanel: a small learning chat program. Type a sentence and it "
      "answers with the surest of four theories; rate the answer, give a "
      "better one, add the exchange to its history, and let it think the "
      "history over into rules. It keeps its three files (orvanel.dic, "
      "orvanel.hst, orvanel.ars) in the working directory, or where the "
      "options below say, and creates them there when they are missing.",
      kProgramName);
  app.footer(
      "The menu entry starts the program with --user-data. The companion "
      "orvanel-cli works on the same files from a terminal: orvanel-cli "
      "--dir ~/.local/share/orvanel ask hello. Exit status: 0 when the "
      "window was closed, 1 when the data folder cannot be made or "
      "entered, 2 a usage error.");
  app.set_version_flag("--version", VersionLine(kProgramName),
                       "Print the version and exit");
  std::string directory;
  bool user_data = false;
  // The directory check runs during parsing, so a missing DIR ends as a usage error with status 2,
  // not as a failure to enter the folder. The emptied description keeps the validator's own label
  // out of the help beside DIR.
  CLI::Option* dir_option =
      app.add_option("--dir", directory,
                     "Keep the three files in DIR, an existing directory")
          ->type_name("DIR")
          ->check(CLI::ExistingDirectory.description(""));
  app.add_flag("--user-data", user_data,
               "Keep the three files in the per-user data folder, "
               "$XDG_DATA_HOME/orvanel (~/.local/share/orvanel when "
               "XDG_DATA_HOME is unset), made when missing");
  bool chat = false;
  app.add_flag("--chat", chat,
               "Open the conversation window, where Enter asks, a key from 1 "
               "to 5 rates and Enter adds, in place of the test window");

  // Skips the program name, so argc must be at least 1. For example, "--dir /tmp --chat" is handed
  // over as "--chat", "/tmp", "--dir".
  std::vector<std::string> args(argv + 1, argv + argc);
  std::reverse(args.begin(), args.end());  // CLI11 takes them last first
  StartRequest request;
  std::string usage_error;
  try {
    app.parse(args);
    // Reached only when parsing did not throw, so --help still prints the help when both options
    // are given.
    if (user_data && !dir_option->empty()) {
      usage_error = "--dir and --user-data cannot be given together";
    }
  } catch (const CLI::ParseError& error) {
    // CLI11 reports help and version by throwing too; their exit code of zero tells them from real
    // errors.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      request.open_window = false;
      request.exit_status = app.exit(error, out, err);  // --help, --version
      return request;
    }
    usage_error = DescribeUsageError(app, error);
  }
  if (!usage_error.empty()) {
    err << kProgramName << ": " << usage_error << "\n"
        << "Run '" << kProgramName << " --help' for usage.\n";
    request.open_window = false;
    request.exit_status = kExitUsage;
    return request;
  }
  request.chat = chat;
  // At most one of the two options is set here; with neither, place stays kWorkingDirectory.
  if (user_data) {
    request.place = DataPlace::kUserData;
  } else if (!dir_option->empty()) {
    request.place = DataPlace::kDirectory;
    request.directory = directory;
  }
  return request;
}

}  // namespace orvanel::app
