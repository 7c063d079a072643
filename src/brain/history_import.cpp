/*
 * Takes a text file of exchanges into the history in steps that the caller runs in order: read the
 * lines, check them, tokenise the good ones, append the records. Checking needs only a TokenProbe,
 * while tokenising already adds words to the brain's dictionary. Both report bad lines in their
 * result and carry on, so the caller must look at errors before going further. Appending runs
 * under an ImportUndo, and its early returns go through give_up, which restores the files.
 */
#include "history_import.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <utility>

#include "dictionary.h"
#include "errors.h"
#include "history_add.h"
#include "import_undo.h"
#include "token_probe.h"

namespace orvanel {

namespace {

// Returns why `line` cannot be imported, or nothing when it can; then `out`
// holds its fields. A line is judged as "Add To History" would judge it,
// without touching the brain.
std::string JudgeLine(const std::string& line, TokenProbe& probe,
                      HistoryLine* out) {
  std::string reason;
  if (!ParseHistoryLine(line, out, &reason)) return reason;
  // The alternate is not judged here: it is optional, so one that is empty or yields no word does
  // not refuse the line.
  if (probe.Tokens(out->input).empty()) {
    return "the input yields no word (" + std::string(kAddRefusal) + ")";
  }
  if (probe.Tokens(out->response).empty()) {
    return "the response yields no word (" + std::string(kAddRefusal) + ")";
  }
  return {};
}

// Tokenises texts with the brain and remembers the new words a full
// dictionary dropped.
class DroppedWordTracker {
 public:
  explicit DroppedWordTracker(TOrvanelBrain& brain) : brain_(brain) {}

  TSentence Tokenise(const std::string& text) {
    const TSentence sentence = brain_.TextToSentence(text);
    // Words can be lost only once the dictionary is full, so the second tokenising is skipped
    // until then. The test comes after TextToSentence: words this text still managed to add have
    // an ID by now and are not reported. seen_ keeps a word that recurs in later texts from being
    // listed twice.
    if (brain_.WordCount() >= kMaxDictionaryWords) {
      for (const std::string& token : probe_.Tokens(text)) {
        if (brain_.WordId(token) == 0 && seen_.insert(token).second) {
          dropped_.push_back(token);
        }
      }
    }
    return sentence;
  }

  std::vector<std::string>& dropped() { return dropped_; }

 private:
  TOrvanelBrain& brain_;
  TokenProbe probe_;
  std::set<std::string> seen_;
  std::vector<std::string> dropped_;
};

// Records between two progress reports.
constexpr size_t kProgressStep = 256;

}  // namespace

std::vector<std::string> ReadImportFile(const std::string& path) {
  std::vector<std::string> lines;
  std::string line;
  if (path == "-") {
    while (std::getline(std::cin, line)) lines.push_back(line);
    return lines;
  }
  // Binary mode leaves the bytes as they are; a carriage return before the line break stays in the
  // line for ParseHistoryLine to drop.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError(path + ": cannot open: " + std::strerror(errno));
  while (std::getline(in, line)) lines.push_back(line);
  // Reaching the end of the file also ends the loop but does not set badbit, so bad() singles out
  // a real read error.
  if (in.bad()) throw IoError(path + ": cannot read: " + std::strerror(errno));
  return lines;
}

ImportCheck CheckImportLines(const std::vector<std::string>& lines,
                             const std::string& name) {
  ImportCheck check;
  TokenProbe probe;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSkippedLine(lines[i])) continue;
    ImportLine line{static_cast<int>(i) + 1, {}};
    const std::string reason = JudgeLine(lines[i], probe, &line.fields);
    if (reason.empty()) {
      check.lines.push_back(std::move(line));
    } else {
      check.errors.push_back(name + ":" + std::to_string(line.number) + ": " +
                             reason);
    }
  }
  return check;
}

TokenisedImport TokeniseImportLines(TOrvanelBrain& brain,
                                    const std::vector<ImportLine>& lines,
                                    const std::string& name) {
  TokenisedImport result;
  const int words_before = brain.WordCount();
  DroppedWordTracker tracker(brain);
  result.records.reserve(lines.size());
  for (const ImportLine& line : lines) {
    THistoryRec rec;
    rec.Input = tracker.Tokenise(line.fields.input);
    rec.Response = tracker.Tokenise(line.fields.response);
    rec.Alternate = tracker.Tokenise(line.fields.alternate);
    rec.Rating = line.fields.rating;
    rec.ResponseID = line.fields.id;
    if (!IsAddable(rec)) {
      result.errors.push_back(
          name + ":" + std::to_string(line.number) + ": the " +
          (rec.Input.Count == 0 ? "input" : "response") +
          " lost every word to the full dictionary (" + kAddRefusal + ")");
    }
    // The record is kept even when an error was noted, so records[i] still belongs to lines[i];
    // such a result must not be appended.
    result.records.push_back(rec);
  }
  result.new_words = brain.WordCount() - words_before;
  result.dropped_words = std::move(tracker.dropped());
  return result;
}

std::string ListSomeWords(const std::vector<std::string>& words) {
  constexpr size_t kShown = 10;
  std::string list;
  // With 12 words the loop lists ten and the text ends in " and 2 more"; with ten or fewer nothing
  // is added.
  for (size_t i = 0; i < words.size() && i < kShown; ++i) {
    if (!list.empty()) list += ", ";
    list += words[i];
  }
  if (words.size() > kShown) {
    list += " and " + std::to_string(words.size() - kShown) + " more";
  }
  return list;
}

AppendOutcome AppendImportedRecords(TOrvanelBrain& brain,
                                    const std::vector<THistoryRec>& records,
                                    const ImportHooks& hooks) {
  // From here on the import is all or nothing: a stop or a failed write
  // puts both files back as they were.
  ImportUndo undo(brain);
  AppendOutcome outcome;
  // The undo happens here, before the outcome is returned, so whatever it could not restore
  // travels with the reason. imported stays false.
  auto give_up = [&](std::string reason, bool stopped) {
    outcome.reason = std::move(reason);
    outcome.stopped = stopped;
    outcome.undo_problems = undo.Undo();
    return outcome;
  };
  // Calling an empty std::function throws, so a missing hook is answered with an empty reason,
  // which means carry on.
  auto stop_reason = [&hooks] {
    return hooks.stop_reason ? hooks.stop_reason() : std::string();
  };
  // One save for all the new words, rather than one inside each append.
  try {
    brain.WriteDictionary();
  } catch (const IoError& error) {
    return give_up(error.what(), false);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (std::string reason = stop_reason(); !reason.empty()) {
      return give_up(std::move(reason), true);
    }
    const AddOutcome added = brain.TryAddHistory(records[i]);
    if (!added.added()) return give_up(added.reason, false);
    // For 600 records this reports 256 and 512, and the call after the loop reports 600.
    if (hooks.progress && (i + 1) % kProgressStep == 0) {
      hooks.progress(i + 1, records.size());
    }
  }
  // Asked once more because a stop may arrive during the last append; past this point the import
  // stands.
  if (std::string reason = stop_reason(); !reason.empty()) {
    return give_up(std::move(reason), true);
  }
  if (hooks.progress) hooks.progress(records.size(), records.size());
  outcome.imported = true;
  return outcome;
}

}  // namespace orvanel
