/*
 * Keeps a fixed table of the temporary paths now being written, which normal code changes under a
 * mutex and a signal handler walks without one. A writer takes a name, registers it before
 * creating the file, and unregisters it after the rename or removal. Separately, a directory scan
 * finds leftovers by name alone, without consulting the table.
 */
#include "files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>

#include "files/data_directory_handle.h"

namespace orvanel {

namespace {

// A few slots are enough: a process writes one temporary file at a time.
constexpr size_t kSlots = 8;
constexpr size_t kLongestPath = 4096;

struct Slot {
  std::atomic<bool> used{false};
  char path[kLongestPath];
};

std::array<Slot, kSlots> slots;
std::mutex slots_mutex;  // for the normal paths; the handler only reads
std::atomic<unsigned> counter{0};

const char* const kDataFileNames[] = {"orvanel.dic", "orvanel.hst",
                                      "orvanel.ars"};

// The default action is restored before raising, or the signal would enter this handler again. The
// signal is blocked while its handler runs, so the raised one takes effect on return.
extern "C" void RemoveAndEnd(int signal_number) {
  RemoveRegisteredTemporaryFiles();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

std::string TemporaryNameFor(const std::string& path) {
  return path + ".tmp." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1));
}

bool RegisterTemporaryFile(const std::string& path) {
  // The terminating NUL must fit too, so the longest path accepted is 4095 bytes.
  if (path.size() >= kLongestPath) return false;
  std::lock_guard lock(slots_mutex);
  for (Slot& slot : slots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    // Set only after the copy, so a signal arriving midway skips this slot instead of unlinking a
    // half-written path.
    slot.used.store(true);
    return true;
  }
  return false;
}

void UnregisterTemporaryFile(const std::string& path) {
  std::lock_guard lock(slots_mutex);
  for (Slot& slot : slots) {
    if (slot.used.load() && path == slot.path) slot.used.store(false);
  }
}

// Takes no lock: the interrupted thread may hold slots_mutex, and waiting for it in the handler
// would never end.
void RemoveRegisteredTemporaryFiles() {
  for (Slot& slot : slots) {
    if (!slot.used.load()) continue;
    const ResolvedPath at = ResolveDataPath(slot.path);
    ::unlinkat(at.directory_fd, at.rest, 0);
  }
}

void RemoveTemporaryFilesOnSignals() {
  struct sigaction action = {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool IsTemporaryFileName(std::string_view name) {
  for (const char* data_file : kDataFileNames) {
    const std::string prefix = std::string(data_file) + ".tmp";
    if (name == prefix) return true;
    // Something must follow the dot: "orvanel.dic.tmp." has 16 characters against a prefix of 15,
    // so it does not match.
    if (name.size() > prefix.size() + 1 &&
        name.substr(0, prefix.size()) == prefix && name[prefix.size()] == '.') {
      return true;
    }
  }
  return false;
}

std::vector<std::string> FindLeftoverTemporaryFiles(
    const std::string& directory) {
  std::vector<std::string> found;
  const std::string where = directory.empty() ? "." : directory;
  const ResolvedPath at = ResolveDataPath(where.c_str());
  const int fd =
      ::openat(at.directory_fd, at.rest, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd),
                                                    &::closedir);
  // A failed fdopendir leaves the descriptor with the caller; after success closedir closes it.
  if (!listing) {
    ::close(fd);
    return found;
  }
  const std::string prefix =
      directory.empty()
          ? ""
          : (directory.back() == '/' ? directory : directory + "/");
  while (const dirent* entry = ::readdir(listing.get())) {
    if (IsTemporaryFileName(entry->d_name))
      found.push_back(prefix + entry->d_name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

int RemoveLeftoverTemporaryFiles(const std::string& directory) {
  int removed = 0;
  for (const std::string& path : FindLeftoverTemporaryFiles(directory)) {
    const ResolvedPath at = ResolveDataPath(path.c_str());
    if (::unlinkat(at.directory_fd, at.rest, 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace orvanel
