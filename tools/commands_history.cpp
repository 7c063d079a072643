// add, import, export and forget: putting records into the history and
// taking them out again.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "data_files.h"
#include "dictionary.h"
#include "directory_lock.h"
#include "errors.h"
#include "history_lines.h"
#include "import_undo.h"
#include "interruption.h"
#include "json_output.h"
#include "plural.h"
#include "ratings.h"
#include "record_file.h"
#include "render.h"
#include "session.h"
#include "temporary_files.h"
#include "terminal_text.h"
#include "token_probe.h"

namespace orvanel::cli {

namespace {

// ---- add ----

struct AddOptions {
  std::string input;
  std::string response;
  std::string alternate;
  std::string rating = "neutral";
  int32_t id = 0;
};

int RunAdd(const GlobalOptions& global, const AddOptions& options) {
  BrainSession session(global, SessionKind::kWriter);
  TOrvanelBrain& brain = session.brain();
  const AddOutcome outcome = brain.AddToHistory(
      options.input, options.response, options.alternate,
      ParseRating(options.rating).value_or(kNeutral), options.id);
  session.Close();
  if (!outcome.added()) throw CommandError(outcome.Message());
  std::printf(
      "added %s\n",
      FormatHistoryRecord(brain, outcome.index, outcome.record).c_str());
  return kExitOk;
}

// ---- import ----

struct ImportOptions {
  std::string file;
};

struct NumberedLine {
  int number = 0;
  HistoryLine fields;
};

std::vector<std::string> ReadLines(const std::string& file) {
  std::vector<std::string> lines;
  std::string line;
  if (file == "-") {
    while (std::getline(std::cin, line)) lines.push_back(line);
    return lines;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw CommandError(file + ": cannot open: " + std::strerror(errno));
  }
  while (std::getline(in, line)) lines.push_back(line);
  if (in.bad()) {
    throw CommandError(file + ": cannot read: " + std::strerror(errno));
  }
  return lines;
}

// Returns why `line` cannot be imported, or nothing when it can; then
// `out` holds its fields. A line is judged as "add" would judge it, without
// touching the brain.
std::string JudgeLine(const std::string& line, TokenProbe& probe,
                      HistoryLine* out) {
  std::string reason;
  if (!ParseHistoryLine(line, out, &reason)) return reason;
  if (probe.Tokens(out->input).empty()) {
    return "the input yields no word (" + std::string(kAddRefusal) + ")";
  }
  if (probe.Tokens(out->response).empty()) {
    return "the response yields no word (" + std::string(kAddRefusal) + ")";
  }
  return {};
}

// Returns the records to import; fills `errors` with one message per bad
// line.
std::vector<NumberedLine> ValidateLines(const std::vector<std::string>& lines,
                                        const std::string& name,
                                        TokenProbe& probe,
                                        std::vector<std::string>& errors) {
  std::vector<NumberedLine> records;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSkippedLine(lines[i])) continue;
    NumberedLine record{static_cast<int>(i) + 1, {}};
    const std::string reason = JudgeLine(lines[i], probe, &record.fields);
    if (reason.empty()) {
      records.push_back(std::move(record));
    } else {
      errors.push_back(name + ":" + std::to_string(record.number) + ": " +
                       reason);
    }
  }
  return records;
}

// Tokenises texts with the brain and remembers the new words a full
// dictionary dropped.
class DroppedWordTracker {
 public:
  DroppedWordTracker(TOrvanelBrain& brain, TokenProbe& probe)
      : brain_(brain), probe_(probe) {}

  TSentence Tokenise(const std::string& text) {
    const TSentence sentence = brain_.TextToSentence(text);
    if (brain_.WordCount() >= kMaxDictionaryWords) {
      for (const std::string& token : probe_.Tokens(text)) {
        if (brain_.WordId(token) == 0 && seen_.insert(token).second) {
          dropped_.push_back(token);
        }
      }
    }
    return sentence;
  }

  const std::vector<std::string>& dropped() const { return dropped_; }

 private:
  TOrvanelBrain& brain_;
  TokenProbe& probe_;
  std::set<std::string> seen_;
  std::vector<std::string> dropped_;
};

// Makes the records of `lines`, tokenising them in order. A line whose
// input or response lost every word to a full dictionary gets a message in
// `errors`.
std::vector<THistoryRec> MakeRecords(const std::vector<NumberedLine>& lines,
                                     const std::string& name,
                                     DroppedWordTracker& tracker,
                                     std::vector<std::string>& errors) {
  std::vector<THistoryRec> records;
  records.reserve(lines.size());
  for (const NumberedLine& line : lines) {
    THistoryRec rec;
    rec.Input = tracker.Tokenise(line.fields.input);
    rec.Response = tracker.Tokenise(line.fields.response);
    rec.Alternate = tracker.Tokenise(line.fields.alternate);
    rec.Rating = line.fields.rating;
    rec.ResponseID = line.fields.id;
    if (!IsAddable(rec)) {
      errors.push_back(name + ":" + std::to_string(line.number) + ": the " +
                       (rec.Input.Count == 0 ? "input" : "response") +
                       " lost every word to the full dictionary (" +
                       kAddRefusal + ")");
    }
    records.push_back(rec);
  }
  return records;
}

std::string ListSome(const std::vector<std::string>& words) {
  constexpr size_t kShown = 10;
  std::string list;
  for (size_t i = 0; i < words.size() && i < kShown; ++i) {
    if (!list.empty()) list += ", ";
    list += words[i];
  }
  if (words.size() > kShown) {
    list += " and " + std::to_string(words.size() - kShown) + " more";
  }
  return list;
}

int RunImport(const GlobalOptions& global, const ImportOptions& options) {
  const std::string name = options.file == "-" ? "<stdin>" : options.file;
  const std::vector<std::string> lines = ReadLines(options.file);
  TokenProbe probe;
  std::vector<std::string> errors;
  const std::vector<NumberedLine> lines_to_add =
      ValidateLines(lines, name, probe, errors);
  auto refuse = [&errors] {
    // The messages quote the file's name and fields.
    for (const std::string& error : errors) {
      std::fprintf(stderr, "%s\n", EscapeForTerminal(error).c_str());
    }
    std::fprintf(stderr, "%s: import: nothing imported: %zu bad %s\n",
                 kToolName, errors.size(),
                 errors.size() == 1 ? "line" : "lines");
    return kExitFailure;
  };
  if (!errors.empty()) return refuse();

  BrainSession session(global, SessionKind::kWriter);
  TOrvanelBrain& brain = session.brain();
  const int words_before = brain.WordCount();
  DroppedWordTracker tracker(brain, probe);
  const std::vector<THistoryRec> records =
      MakeRecords(lines_to_add, name, tracker, errors);
  const int new_words = brain.WordCount() - words_before;
  if (!tracker.dropped().empty()) {
    std::fprintf(stderr,
                 "%s: import: the dictionary is full (%d words): %s "
                 "dropped from the sentences: %s\n",
                 kToolName, kMaxDictionaryWords,
                 Plural(static_cast<int64_t>(tracker.dropped().size()),
                        "new word was", "new words were")
                     .c_str(),
                 ListSome(tracker.dropped()).c_str());
  }
  if (!errors.empty()) {
    // Nothing is imported, so the words these lines brought are not kept.
    session.Abandon();
    return refuse();
  }

  // From here on the import is all or nothing: an interruption or a failed
  // write puts both files back as they were.
  ImportUndo undo(brain);
  const InterruptionLatch latch;
  auto give_up = [&](const std::string& reason) -> int {
    session.Abandon();
    const std::string problems = undo.Undo();
    std::string message = "import: nothing imported: " + reason;
    if (!problems.empty()) {
      message += "; and the files could not all be put back: " + problems;
    }
    if (latch.signal() != 0)
      throw CommandInterrupted(message, latch.ExitStatus());
    throw CommandError(message);
  };
  // One save for all the new words, rather than one inside each append.
  try {
    brain.WriteDictionary();
  } catch (const IoError& error) {
    return give_up(error.what());
  }
  for (const THistoryRec& rec : records) {
    if (latch.signal() != 0)
      return give_up("interrupted by " + latch.SignalName());
    const AddOutcome outcome = brain.TryAddHistory(rec);
    if (!outcome.added()) return give_up(outcome.reason);
  }
  if (latch.signal() != 0)
    return give_up("interrupted by " + latch.SignalName());
  session.Close();
  std::printf(
      "imported %s; the dictionary got %s (%d of %d in use)\n",
      Plural(static_cast<int64_t>(records.size()), "record", "records").c_str(),
      Plural(new_words, "new word", "new words").c_str(), brain.WordCount(),
      kMaxDictionaryWords);
  return kExitOk;
}

// ---- export ----

struct ExportOptions {
  bool json = false;
};

// The import format brings a word back only as text that tokenises to it.
// A word that would need escaping on a terminal (control bytes, a
// backslash, broken UTF-8: only a damaged dictionary holds one) has no such
// text, so the plain export stops at it rather than print it raw or write a
// line that imports as other words. --json carries it, escaped by JSON.
void RequireImportableWords(const TOrvanelBrain& brain, const TSentence& s,
                            const std::string& where) {
  for (int i = 1; i <= s.Count; ++i) {
    const std::string_view word = brain.Words(s.Word(i));
    if (EscapeForTerminal(word) == word) continue;
    throw CommandError(where + ": word " + std::to_string(s.Word(i)) + " \"" +
                       std::string(word) +
                       "\" cannot be written as an import line (run '" +
                       kToolName + " check')");
  }
}

int RunExport(const GlobalOptions& global, const ExportOptions& options) {
  // The history before the dictionary: words are saved before the records
  // that name them, so a writer running meanwhile cannot make an id name
  // nothing here.
  const std::string path =
      TOrvanelBrain(global.dir, TOrvanelBrain::TheorizerFactory{})
          .HistoryFileName();
  const HistoryContents history = ReadHistoryFile(path);
  const auto brain = OpenDictionaryForReading(global.dir);
  std::string out;
  for (size_t i = 0; i < history.records.size(); ++i) {
    const THistoryRec& rec = history.records[i];
    const std::string where = path + " record " + std::to_string(i);
    if (rec.Rating > kHighestRating) {
      throw CommandError(where +
                         " field Rating: " + std::to_string(rec.Rating) +
                         " is above " + std::to_string(kHighestRating) +
                         " (run '" + kToolName + " check')");
    }
    auto text = [&](const TSentence& s, const char* field) {
      try {
        std::string text = brain->SentenceToText(s);
        if (!options.json) {
          RequireImportableWords(*brain, s, where + " field " + field);
        }
        return text;
      } catch (const RangeError& error) {
        throw CommandError(where + " field " + field + ": " + error.what() +
                           " (run '" + kToolName + " check')");
      }
    };
    HistoryLine line;
    line.input = text(rec.Input, "Input");
    line.response = text(rec.Response, "Response");
    line.rating = rec.Rating;
    line.alternate = text(rec.Alternate, "Alternate");
    line.id = rec.ResponseID;
    if (options.json) {
      const Json object = {{"index", i},
                           {"input", line.input},
                           {"response", line.response},
                           {"rating", RatingName(line.rating)},
                           {"alternate", line.alternate},
                           {"id", line.id}};
      out += JsonText(object);
    } else {
      out += FormatHistoryLine(line);
    }
    out += '\n';
  }
  WarnAboutTrailingBytes(path, history.records.size(), history.trailing_bytes);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

// ---- forget ----

struct ForgetOptions {
  std::vector<int64_t> indexes;
};

// Refuses to rewrite a history whose record boundaries are in doubt.
void RequireWholeHistory(const std::string& path,
                         const HistoryContents& history) {
  const std::string advice =
      "; nothing removed (run '" + std::string(kToolName) + " check')";
  if (history.trailing_bytes != 0) {
    throw CommandError(path +
                       ": the history is damaged: it ends in a partial "
                       "record of " +
                       std::to_string(history.trailing_bytes) + " bytes" +
                       advice);
  }
  for (size_t i = 0; i < history.records.size(); ++i) {
    const THistoryRec& rec = history.records[i];
    for (const auto& [field, count] :
         {std::pair{"Input", rec.Input.Count},
          std::pair{"Response", rec.Response.Count},
          std::pair{"Alternate", rec.Alternate.Count}}) {
      if (count > kMaxWords) {
        throw CommandError(path + ": the history is damaged: record " +
                           std::to_string(i) + " field " + field +
                           ".Count is " + std::to_string(count) + advice);
      }
    }
  }
}

int RunForget(const GlobalOptions& global, const ForgetOptions& options) {
  const DataDirectoryLock lock = LockForWriting(global);
  if (lock.held()) RemoveLeftoverTemporaryFiles(global.dir);
  const auto brain = OpenDictionaryForReading(global.dir);
  const std::string& path = brain->HistoryFileName();
  const HistoryContents history = ReadHistoryFile(path);
  RequireWholeHistory(path, history);
  const auto count = static_cast<int64_t>(history.records.size());
  const std::set<int64_t> doomed(options.indexes.begin(),
                                 options.indexes.end());
  for (const int64_t index : doomed) {
    if (index < 0 || index >= count) {
      throw CommandError(
          "forget: index " + std::to_string(index) +
          " is out of range: the history holds " + std::to_string(count) +
          (count == 1 ? " record" : " records") +
          (count > 0 ? " (0.." + std::to_string(count - 1) + ")" : "") +
          "; nothing removed");
    }
  }
  std::vector<uint8_t> kept;
  kept.reserve(history.records.size() * kHistoryRecSize);
  for (int64_t i = 0; i < count; ++i) {
    if (doomed.count(i)) continue;
    const auto& image = history.images[static_cast<size_t>(i)];
    kept.insert(kept.end(), image.begin(), image.end());
  }
  // A crash leaves the old history or the new one, never a mix.
  WriteFileAtomically(path, kept.data(), kept.size());
  for (const int64_t index : doomed) {
    std::printf("removed %s\n",
                FormatHistoryRecord(*brain, index,
                                    history.records[static_cast<size_t>(index)])
                    .c_str());
  }
  std::printf(
      "the history now holds %s; the rules keep their strengths until the "
      "next 'think' rescores them\n",
      Plural(static_cast<int64_t>(kept.size() / kHistoryRecSize), "record",
             "records")
          .c_str());
  return kExitOk;
}

}  // namespace

void AddHistoryCommands(CommandSet& commands) {
  const GlobalOptions& global = commands.options();

  auto add = std::make_shared<AddOptions>();
  CLI::App* add_command = commands.Add(
      "add",
      "Add one record to the history, made the way \"Add To History\" makes "
      "it",
      [&global, add] { return RunAdd(global, *add); });
  add_command->add_option("--input", add->input, "What the user typed")
      ->required();
  add_command->add_option("--response", add->response, "The response shown")
      ->required();
  add_command->add_option("--alternate", add->alternate,
                          "A better response (default: none)");
  add_command
      ->add_option(
          "--rating", add->rating,
          std::string("The rating: ") + kRatingChoices + " (default: neutral)")
      ->check([](const std::string& text) {
        return ParseRating(text)
                   ? std::string()
                   : "rating \"" + text + "\" is not one of " + kRatingChoices;
      });
  add_command->add_option("--id", add->id,
                          "The ID of the theory that responded (default: 0)");

  auto import = std::make_shared<ImportOptions>();
  CLI::App* import_command = commands.Add(
      "import",
      "Add the records of a tab-separated file (input, response, rating[, "
      "alternate[, id]]); nothing is added unless every line is good",
      [&global, import] { return RunImport(global, *import); });
  import_command
      ->add_option("file", import->file,
                   "The file to read, or - for standard input")
      ->required();

  auto export_options = std::make_shared<ExportOptions>();
  CLI::App* export_command = commands.Add(
      "export",
      "Print the history as tab-separated lines that import reads back",
      [&global, export_options] { return RunExport(global, *export_options); });
  export_command->add_flag("--json", export_options->json,
                           "Print one JSON object per record instead");

  auto forget = std::make_shared<ForgetOptions>();
  CLI::App* forget_command = commands.Add(
      "forget",
      "Remove history records by index (as 'dump history' numbers them), "
      "replacing the history file in one step",
      [&global, forget] { return RunForget(global, *forget); });
  forget_command
      ->add_option("index", forget->indexes,
                   "0-based indexes of the records to remove")
      ->required();
}

}  // namespace orvanel::cli
