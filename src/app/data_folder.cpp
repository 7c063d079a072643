/*
 * Chooses the folder for the data files, makes it when it is the per-user one, and changes into
 * it. EnterDataFolder passes the environment's values to UserDataFolder, which only computes a
 * path, then has MakeFolder create it. Entering the folder comes last, so an earlier failure
 * returns before the process has moved.
 */
#include "data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace orvanel::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "orvanel";

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// Makes `folder` and every missing folder above it, mode 0700. Returns an
// empty string, or why it could not.
std::string MakeFolder(const fs::path& folder) {
  fs::path partial;
  for (const fs::path& part : folder) {
    partial /= part;
    // For /home/a/.local the calls are for /, /home, /home/a and /home/a/.local; those already
    // there give EEXIST and are passed over. A plain file gives EEXIST too, so the is_directory
    // test below settles what the last part is.
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return "cannot make the folder " + partial.string() + ": " +
           std::strerror(errno);
  }
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    return folder.string() + " is not a folder";
  }
  return "";
}

}  // namespace

fs::path UserDataFolder(const char* xdg_data_home, const char* home) {
  if (IsAbsolute(xdg_data_home)) return fs::path(xdg_data_home) / kFolderName;
  if (!IsAbsolute(home)) return {};
  return fs::path(home) / ".local" / "share" / kFolderName;
}

std::string EnterDataFolder(const StartRequest& request) {
  fs::path folder;
  switch (request.place) {
    case DataPlace::kWorkingDirectory:
      return "";
    case DataPlace::kDirectory:
      // Not created here: a folder that is missing by now fails in current_path below.
      folder = request.directory;
      break;
    case DataPlace::kUserData: {
      folder =
          UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
      if (folder.empty()) {
        return "cannot find the per-user data folder: neither XDG_DATA_HOME "
               "nor HOME is set to an absolute path";
      }
      if (std::string problem = MakeFolder(folder); !problem.empty()) {
        return problem;
      }
      break;
    }
  }
  std::error_code error;
  fs::current_path(folder, error);
  if (error) {
    return "cannot work in the folder " + folder.string() + ": " +
           error.message();
  }
  return "";
}

}  // namespace orvanel::app
