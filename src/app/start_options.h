// The desktop program's command line.
//
//   orvanel                the three files in the working directory
//   orvanel --dir DIR      the three files in DIR, which must exist
//   orvanel --user-data    the three files in the per-user data folder
//                          (user_data_folder.h); the menu entry starts the
//                          program so, since a desktop entry's Exec line
//                          expands no variables
//   orvanel --chat         the conversation window in place of the main
//                          window, with --dir or --user-data as above
//   orvanel --help | --version
//
// The command line is read before the window system starts, so help,
// version and usage errors need no display (help2man runs the first two at
// build time to make the manual page). No Qt, no brain.
#ifndef ORVANEL_APP_START_OPTIONS_H_
#define ORVANEL_APP_START_OPTIONS_H_

#include <ostream>
#include <string>

namespace orvanel::app {

inline constexpr const char* kProgramName = "orvanel";

// Exit statuses of the program when it does not open its window.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the data folder cannot be used
inline constexpr int kExitUsage = 2;    // a bad option or argument

// Where the program keeps its three files.
enum class DataPlace { kWorkingDirectory, kDirectory, kUserData };

// What the command line asks for.
struct StartRequest {
  bool open_window = true;  // false: end at once with `exit_status`
  int exit_status = kExitOk;
  DataPlace place = DataPlace::kWorkingDirectory;
  std::string directory;  // with DataPlace::kDirectory: as given
  bool chat = false;      // the conversation window, not the main window
};

// Reads the arguments argv[1..argc-1]. Prints the help or the version to
// `out`, or a usage error as "orvanel: SENTENCE" and a hint to `err`; then
// the request says not to open the window, with status kExitOk or
// kExitUsage. Otherwise returns where the files are to live.
StartRequest ParseStartCommandLine(int argc, const char* const* argv,
                                   std::ostream& out, std::ostream& err);

}  // namespace orvanel::app

#endif  // ORVANEL_APP_START_OPTIONS_H_
