// Where the desktop program keeps its three files, and making that the
// working directory before the window opens (the window and the brain find
// the files by bare name there).
//
// The per-user data folder follows the XDG base directory rules:
// $XDG_DATA_HOME/orvanel when XDG_DATA_HOME is set to an absolute path,
// otherwise $HOME/.local/share/orvanel. It is made when missing, with the
// folders above it, each with mode 0700 (before the umask), as those rules
// ask. No Qt, no brain.
#ifndef ORVANEL_APP_DATA_FOLDER_H_
#define ORVANEL_APP_DATA_FOLDER_H_

#include <filesystem>
#include <string>

#include "start_options.h"

namespace orvanel::app {

// Returns the per-user data folder for the given values of XDG_DATA_HOME
// and HOME (null when unset). An empty or relative XDG_DATA_HOME counts as
// unset. Returns an empty path when HOME is needed but unset, empty or
// relative.
std::filesystem::path UserDataFolder(const char* xdg_data_home,
                                     const char* home);

// Makes `request`'s place the working directory, making the per-user data
// folder first when it is missing; XDG_DATA_HOME and HOME come from the
// environment. Returns an empty string on success, otherwise a sentence
// naming the folder and what went wrong, with the working directory
// unchanged. DataPlace::kWorkingDirectory changes nothing.
std::string EnterDataFolder(const StartRequest& request);

}  // namespace orvanel::app

#endif  // ORVANEL_APP_DATA_FOLDER_H_
