#include "operations/history_forget.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "brain.h"
#include "files/file_calls.h"
#include "files/record_blocks.h"
#include "files/record_file.h"
#include "records/sentence.h"

namespace orvanel {

namespace {

// What the refusals advise.
constexpr char kNothingRemoved[] =
    "; nothing removed (run 'orvanel-cli check')";

// The history file opened for reading, or nothing when it is missing.
struct OpenHistoryFile {
  RecordFile file;
  bool exists = false;
  int64_t records = 0;
  int64_t trailing_bytes = 0;
  // Asked before each record is visited; see StopIfAsked.
  std::function<std::string()> stop_reason;
};

void Open(const std::string& path, OpenHistoryFile& out) {
  struct stat info;
  if (Files().Stat(path.c_str(), &info) != 0 && errno == ENOENT) return;
  out.file.Assign(path, kHistoryRecordSize);
  // As "add" opens it, so that a history add may not write is refused in
  // add's words ("cannot open for reading and writing: Permission
  // denied"); a FIFO or a directory is refused too.
  out.file.OpenExisting();
  out.exists = true;
  // Only what the file held when opened.
  if (Files().Stat(path.c_str(), &info) != 0) {
    info.st_size = 0;
    info.st_nlink = 1;
  }
  if (info.st_nlink > 1) {
    throw ForgetRefused(
        path + ": the history file has " + std::to_string(info.st_nlink) +
        " hard links; forget would put a new file in its place and the "
        "other names would keep the old records; nothing removed (give the "
        "history a file of its own first)");
  }
  const auto size = static_cast<int64_t>(info.st_size);
  out.records = size / static_cast<int64_t>(kHistoryRecordSize);
  out.trailing_bytes = size % static_cast<int64_t>(kHistoryRecordSize);
}

// Raised through the reading and the rewrite when the caller asked to stop.
struct Stopped {
  std::string reason;
};

// Asks `stop_reason`, when there is one, and raises Stopped when it says
// to stop.
void StopIfAsked(const std::function<std::string()>& stop_reason) {
  if (!stop_reason) return;
  if (std::string reason = stop_reason(); !reason.empty()) {
    throw Stopped{std::move(reason)};
  }
}

// Calls visit(index, image) for every record the file held when opened,
// asking history.stop_reason before each. A file that got shorter since
// raises once the records it still holds were visited: forget must never
// write a history short of records it was not asked to remove.
void ForEachRecord(OpenHistoryFile& history,
                   const std::function<void(int64_t, const uint8_t*)>& visit) {
  RecordBlocks blocks = RecordBlocks::File(history.file, history.records,
                                           RecordBlocks::kHistoryBlockRecords);
  int64_t visited = 0;
  blocks.ForEach(ScanOrder::kFirstToLast,
                 [&](int64_t index, const uint8_t* image) {
                   StopIfAsked(history.stop_reason);
                   visit(index, image);
                   ++visited;
                 });
  if (visited < history.records) {
    throw IoError(history.file.path() + ": cannot read record " +
                  std::to_string(visited) + ": the file got shorter");
  }
}

void RequireWhole(const std::string& path, OpenHistoryFile& history) {
  if (history.trailing_bytes != 0) {
    throw ForgetRefused(path +
                        ": the history is damaged: it ends in a partial "
                        "record of " +
                        std::to_string(history.trailing_bytes) + " bytes" +
                        kNothingRemoved);
  }
  ForEachRecord(history, [&path](int64_t index, const uint8_t* image) {
    const HistoryRecord rec = DecodeHistoryRecord(image);
    for (const auto& [field, count] :
         {std::pair{"Input", rec.input.count},
          std::pair{"Response", rec.response.count},
          std::pair{"Alternate", rec.alternate.count}}) {
      if (count > kMaxWords) {
        throw ForgetRefused(path + ": the history is damaged: record " +
                            std::to_string(index) + " field " + field +
                            ".count is " + std::to_string(count) +
                            kNothingRemoved);
      }
    }
  });
}

}  // namespace

int64_t RequireRewritableHistory(const std::string& history_path) {
  OpenHistoryFile history;
  Open(history_path, history);
  RequireWhole(history_path, history);
  return history.records;
}

namespace {

// The rewrite; raises Stopped when `stop_reason` says to stop before the
// new history is complete.
ForgetOutcome RewriteWithout(const std::string& history_path,
                             const std::set<int64_t>& indexes,
                             const std::function<std::string()>& stop_reason) {
  StopIfAsked(stop_reason);
  OpenHistoryFile history;
  history.stop_reason = stop_reason;
  Open(history_path, history);
  RequireWhole(history_path, history);
  const int64_t count = history.records;
  for (const int64_t index : indexes) {
    if (index < 0 || index >= count) {
      throw ForgetRefused(
          "forget: index " + std::to_string(index) +
          " is out of range: the history holds " + std::to_string(count) +
          (count == 1 ? " record" : " records") +
          (count > 0 ? " (0.." + std::to_string(count - 1) + ")" : "") +
          "; nothing removed");
    }
  }
  ForgetOutcome outcome;
  int64_t kept = 0;
  // A crash leaves the old history or the new one, never a mix. The kept
  // records go to the new file a block at a time, so memory stays at one
  // block whatever the history's size.
  WriteFileAtomically(history_path, [&](const ByteSink& sink) {
    constexpr size_t kBlockBytes =
        RecordBlocks::kHistoryBlockRecords * kHistoryRecordSize;
    std::vector<uint8_t> pending;
    pending.reserve(kBlockBytes);
    ForEachRecord(history, [&](int64_t index, const uint8_t* image) {
      if (indexes.count(index)) {
        outcome.removed.emplace_back(index, DecodeHistoryRecord(image));
        return;
      }
      pending.insert(pending.end(), image, image + kHistoryRecordSize);
      ++kept;
      if (pending.size() >= kBlockBytes) {
        sink(pending.data(), pending.size());
        pending.clear();
      }
    });
    // The last word before the new history is put in place.
    StopIfAsked(stop_reason);
    sink(pending.data(), pending.size());
  });
  if (history.exists) history.file.Close();
  outcome.remaining = kept;
  return outcome;
}

}  // namespace

ForgetOutcome ForgetHistoryRecords(
    const std::string& history_path, const std::set<int64_t>& indexes,
    const std::function<std::string()>& stop_reason) {
  try {
    return RewriteWithout(history_path, indexes, stop_reason);
  } catch (Stopped& stop) {
    // The temporary file is gone and the history as it was.
    ForgetOutcome outcome;
    outcome.stopped = std::move(stop.reason);
    return outcome;
  }
}

ForgetOutcome ForgetFromOpenHistory(Brain& brain,
                                    const std::set<int64_t>& indexes) {
  const std::string& path = brain.files().history;
  ForgetOutcome outcome;
  try {
    RequireRewritableHistory(path);  // before the brain lets go of it
    brain.CloseHistory();
    outcome = ForgetHistoryRecords(path, indexes);
  } catch (...) {
    if (!brain.history_open()) brain.OpenHistory();
    throw;
  }
  brain.OpenHistory();
  return outcome;
}

}  // namespace orvanel
