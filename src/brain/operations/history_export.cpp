/*
 * Walks a history file from its first record to its last, turns each record into text and hands it
 * to the caller's visitor, then reports how many records were passed on and how many bytes were
 * left over. LineFor does the checking and rendering of one decoded record. A record it refuses
 * ends the whole call with an exception, by which time the earlier records have already reached
 * the visitor, so a caller has to expect partial output.
 */
#include "operations/history_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "files/file_calls.h"
#include "files/record_blocks.h"
#include "files/record_file.h"
#include "records/ratings.h"
#include "records/records.h"
#include "util/terminal_text.h"

namespace orvanel {

namespace {

constexpr char kCheckAdvice[] = " (run 'orvanel-cli check')";

// A word passes when EscapeForTerminal gives it back unchanged. LineFor calls this after
// SentenceToText has rendered the same sentence, so an id that raises RangeError there never
// reaches WordText here. Words are numbered from 1, hence the loop up to and including s.count.
void RequireImportableWords(const Brain& brain, const Sentence& s,
                            const std::string& where) {
  for (int i = 1; i <= s.count; ++i) {
    const std::string_view word = brain.WordText(s.Word(i));
    if (EscapeForTerminal(word) == word) continue;
    throw ExportRefused(where + ": word " + std::to_string(s.Word(i)) + " \"" +
                        std::string(word) +
                        "\" cannot be written as an import line" +
                        kCheckAdvice);
  }
}

HistoryLine LineFor(const Brain& brain, const HistoryRecord& rec,
                    const std::string& where, ExportForm form) {
  // Checked in both forms, before any text is rendered.
  if (rec.rating > kHighestRating) {
    throw ExportRefused(where + " field Rating: " + std::to_string(rec.rating) +
                        " is above " + std::to_string(kHighestRating) +
                        kCheckAdvice);
  }
  auto text = [&](const Sentence& s, const char* field) {
    try {
      std::string text = brain.SentenceToText(s);
      if (form == ExportForm::kImportLines) {
        RequireImportableWords(brain, s, where + " field " + field);
      }
      return text;
    } catch (const RangeError& error) {
      // Adds the record and field to the bare range error; an ExportRefused from
      // RequireImportableWords already names them and passes through untouched.
      throw ExportRefused(where + " field " + field + ": " + error.what() +
                          kCheckAdvice);
    }
  };
  HistoryLine line;
  line.input = text(rec.input, "Input");
  line.response = text(rec.response, "Response");
  line.rating = rec.rating;
  line.alternate = text(rec.alternate, "Alternate");
  line.id = rec.response_id;
  return line;
}

}  // namespace

ExportSummary ExportHistory(
    const std::string& history_path,
    const std::function<const Brain&()>& dictionary, ExportForm form,
    const std::function<void(int64_t index, const HistoryLine& line)>& visit) {
  ExportSummary summary;
  struct stat info;
  if (Files().Stat(history_path.c_str(), &info) != 0 && errno == ENOENT) {
    dictionary();  // a damaged dictionary is still refused
    return summary;
  }
  RecordFile file;
  file.Assign(history_path, kHistoryRecordSize);
  file.OpenForReading();  // refuses what is not a regular file
  // Only what the file held when opened: a writer appending meanwhile is
  // not followed.
  if (Files().Stat(history_path.c_str(), &info) != 0) info.st_size = 0;
  const auto size = static_cast<int64_t>(info.st_size);
  const int64_t count = size / static_cast<int64_t>(kHistoryRecordSize);
  // The reference is used for every record below, so the brain behind it must stay alive until the
  // walk ends.
  const Brain& words = dictionary();
  // A file that got shorter meanwhile ends the export where it ends.
  RecordBlocks blocks =
      RecordBlocks::File(file, count, RecordBlocks::kHistoryBlockRecords);
  blocks.ForEach(
      ScanOrder::kFirstToLast, [&](int64_t index, const uint8_t* image) {
        const HistoryRecord rec = DecodeHistoryRecord(image);
        visit(index,
              LineFor(words, rec,
                      history_path + " record " + std::to_string(index), form));
        // Counted only once visit has returned, so the total covers records really handed over.
        ++summary.records;
      });
  file.Close();
  // If records took 100 bytes, a 250-byte file would give count 2 and 50 trailing bytes.
  summary.trailing_bytes =
      size - summary.records * static_cast<int64_t>(kHistoryRecordSize);
  // When the file shrank during the walk, the difference would also include whole records that
  // were never read: one record visited out of those 250 bytes would leave 150. That is no partial
  // record, so none is reported.
  if (summary.records < count) summary.trailing_bytes = 0;
  return summary;
}

}  // namespace orvanel
