// The per-user data folder and moving into the folder the command line
// names. Each test keeps the process's working directory and environment as
// it found them.

#include "data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace orvanel::app {
namespace {

namespace fs = std::filesystem;

TEST(UserDataFolderTest, FollowsTheXdgRules) {
  static const struct {
    const char* xdg_data_home;
    const char* home;
    const char* folder;  // "" for none
  } kCases[] = {
      {"/srv/data", "/home/ann", "/srv/data/orvanel"},
      {"/srv/data", nullptr, "/srv/data/orvanel"},
      {nullptr, "/home/ann", "/home/ann/.local/share/orvanel"},
      {"", "/home/ann", "/home/ann/.local/share/orvanel"},
      // A relative XDG_DATA_HOME is not to be used.
      {"data", "/home/ann", "/home/ann/.local/share/orvanel"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {nullptr, "ann", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.xdg_data_home ? c.xdg_data_home : "(unset)") +
                 " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(UserDataFolder(c.xdg_data_home, c.home), fs::path(c.folder));
  }
}

class EnterDataFolderTest : public ::testing::Test {
 protected:
  EnterDataFolderTest() : start_(fs::current_path()) {
    SaveVariable("XDG_DATA_HOME", saved_xdg_);
    SaveVariable("HOME", saved_home_);
  }
  ~EnterDataFolderTest() override {
    fs::current_path(start_);
    RestoreVariable("XDG_DATA_HOME", saved_xdg_);
    RestoreVariable("HOME", saved_home_);
  }

  static void SaveVariable(const char* name,
                           std::optional<std::string>& saved) {
    if (const char* value = std::getenv(name)) saved = value;
  }
  static void RestoreVariable(const char* name,
                              const std::optional<std::string>& saved) {
    if (saved) {
      ::setenv(name, saved->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  static StartRequest UserData() {
    StartRequest request;
    request.place = DataPlace::kUserData;
    return request;
  }
  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  testing::TempDir temp_;
  const fs::path start_;
  std::optional<std::string> saved_xdg_;
  std::optional<std::string> saved_home_;
};

TEST_F(EnterDataFolderTest, MakesTheMissingUserFolderPrivateAndEntersIt) {
  const fs::path data_home = fs::path(temp_.path()) / "new" / "data";
  ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  EXPECT_EQ(EnterDataFolder(UserData()), "");
  EXPECT_EQ(fs::current_path(), data_home / "orvanel");
  for (const fs::path& made :
       {data_home.parent_path(), data_home, data_home / "orvanel"}) {
    EXPECT_EQ(Mode(made) & 0777, 0700u) << made;
  }
  // A second start finds it and changes nothing.
  fs::current_path(start_);
  EXPECT_EQ(EnterDataFolder(UserData()), "");
  EXPECT_EQ(fs::current_path(), data_home / "orvanel");
}

TEST_F(EnterDataFolderTest, UsesHomeWhenXdgDataHomeIsUnset) {
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", temp_.path().c_str(), 1);
  EXPECT_EQ(EnterDataFolder(UserData()), "");
  EXPECT_EQ(fs::current_path(),
            fs::path(temp_.path()) / ".local" / "share" / "orvanel");
}

TEST_F(EnterDataFolderTest, FailuresAreNamedAndLeaveTheWorkingDirectory) {
  temp_.WriteBytes("orvanel", {'x'});  // a file where the folder goes
  temp_.WriteBytes("blocked", {'x'});  // a file where a parent goes
  StartRequest gone;
  gone.place = DataPlace::kDirectory;
  gone.directory = temp_.File("removed");  // gone since it was checked
  static const struct {
    const char* xdg_data_home;  // relative to the temporary folder
    bool home_set;
    bool user_data;
    const char* message_part;
  } kCases[] = {
      {"", true, true, "/orvanel is not a folder"},
      {"blocked/data", true, true, "cannot make the folder"},
      {nullptr, false, true, "neither XDG_DATA_HOME nor HOME"},
      {nullptr, true, false, "cannot work in the folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message_part);
    if (c.xdg_data_home) {
      ::setenv("XDG_DATA_HOME",
               (fs::path(temp_.path()) / c.xdg_data_home).c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    if (c.home_set) {
      ::setenv("HOME", temp_.path().c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    const std::string problem =
        EnterDataFolder(c.user_data ? UserData() : gone);
    EXPECT_NE(problem.find(c.message_part), std::string::npos) << problem;
    EXPECT_EQ(fs::current_path(), start_);
  }
}

TEST_F(EnterDataFolderTest, TheWorkingDirectoryStaysWithoutOptions) {
  EXPECT_EQ(EnterDataFolder(StartRequest{}), "");
  EXPECT_EQ(fs::current_path(), start_);
}

TEST_F(EnterDataFolderTest, AGivenDirectoryIsEntered) {
  StartRequest request;
  request.place = DataPlace::kDirectory;
  request.directory = temp_.path();
  EXPECT_EQ(EnterDataFolder(request), "");
  EXPECT_EQ(fs::current_path(), fs::path(temp_.path()));
}

}  // namespace
}  // namespace orvanel::app
