#include "temporary_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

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
  if (path.size() >= kLongestPath) return false;
  std::lock_guard lock(slots_mutex);
  for (Slot& slot : slots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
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

void RemoveRegisteredTemporaryFiles() {
  for (Slot& slot : slots) {
    if (slot.used.load()) ::unlink(slot.path);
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
  std::error_code error;
  const std::filesystem::path where = directory.empty() ? "." : directory;
  for (std::filesystem::directory_iterator it(where, error), end;
       !error && it != end; it.increment(error)) {
    if (IsTemporaryFileName(it->path().filename().string())) {
      found.push_back(it->path().string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

int RemoveLeftoverTemporaryFiles(const std::string& directory) {
  int removed = 0;
  for (const std::string& path : FindLeftoverTemporaryFiles(directory)) {
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace orvanel
