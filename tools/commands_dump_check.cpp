// dump and check: looking at the three files without changing them.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "commands.h"
#include "data_files.h"
#include "directory_lock.h"
#include "file_check.h"
#include "files/data_directory_handle.h"
#include "files/data_file_names.h"
#include "files/file_calls.h"
#include "files/temporary_files.h"
#include "json_output.h"
#include "operations/listing_text.h"
#include "plural.h"
#include "records/ratings.h"
#include "session.h"
#include "util/errors.h"
#include "util/terminal_text.h"

namespace orvanel::cli {

namespace {

struct DumpOptions {
  std::string what;
  bool json = false;
};

// Prints a listing as its entries come: a line each, or with --json the
// elements of one JSON array. Memory holds one entry whatever the length.
// A write that fails (a full disk) raises IoError at the entry it hit,
// rather than letting the listing end in success.
class ListingPrinter {
 public:
  explicit ListingPrinter(bool json) : json_(json) {}

  bool json() const { return json_; }

  void Line(const std::string& text) {
    std::printf("%s\n", text.c_str());
    CheckWritten();
  }

  void Element(const Json& element) {
    array_.Add(element);
    CheckWritten();
  }

  // Closes the JSON array and flushes what standard output still holds.
  void Finish() {
    if (json_) array_.Close();
    if (std::fflush(stdout) != 0) RaiseWriteError();
    CheckWritten();
  }

 private:
  void CheckWritten() const {
    if (std::ferror(stdout)) RaiseWriteError();
  }

  [[noreturn]] static void RaiseWriteError() {
    const int error = errno;
    throw IoError(
        std::string("cannot write the output: ") + std::strerror(error), error);
  }

  bool json_;
  JsonArrayPrinter array_;
};

void DumpDictionary(const Brain& brain, bool json) {
  ListingPrinter out(json);
  for (int id = 1; id <= brain.word_count(); ++id) {
    const std::string word(brain.WordText(id));
    if (json) {
      out.Element({{"id", id}, {"word", word}});
    } else {
      char number[16];
      std::snprintf(number, sizeof(number), "%5d  ", id);
      out.Line(number + EscapeForTerminal(word));
    }
  }
  out.Finish();
}

// Lists the records of `file` (of `record_size` bytes) as they are read, a
// block at a time, each printed by print(out, index, image); then warns of
// a trailing partial record, unless it is one being written. A file that
// shrank meanwhile lists what it still held.
template <typename Print>
void DumpRecords(const GlobalOptions& global, RecordStream& file,
                 const std::string& path, size_t record_size, bool json,
                 Print print) {
  ListingPrinter out(json);
  const int64_t listed = file.ForEach(
      [&](int64_t index, const uint8_t* image) { print(out, index, image); });
  out.Finish();
  const size_t trailing = listed < file.records() ? 0 : file.trailing_bytes();
  if (trailing > 0 && !PartialRecordBeingWritten(global, path, record_size)) {
    WarnAboutTrailingBytes(path, static_cast<size_t>(listed), trailing);
  }
}

void DumpHistory(const GlobalOptions& global, const Brain& brain,
                 RecordStream& history, bool json) {
  DumpRecords(
      global, history, brain.files().history, kHistoryRecordSize, json,
      [&](ListingPrinter& out, int64_t index, const uint8_t* image) {
        const HistoryRecord rec = DecodeHistoryRecord(image);
        if (!out.json()) {
          out.Line(FormatHistoryRecord(brain, index, rec));
          return;
        }
        out.Element(
            {{"index", index},
             {"input", SentenceJson(brain, rec.input, SentenceRole::kPlain)},
             {"response",
              SentenceJson(brain, rec.response, SentenceRole::kPlain)},
             {"id", rec.response_id},
             {"rating", rec.rating},
             {"rating_name", RatingName(rec.rating)},
             {"alternate",
              SentenceJson(brain, rec.alternate, SentenceRole::kPlain)}});
      });
}

void DumpRules(const GlobalOptions& global, const Brain& brain,
               RecordStream& rules, bool json) {
  DumpRecords(
      global, rules, brain.files().rules, kRuleRecordSize, json,
      [&](ListingPrinter& out, int64_t index, const uint8_t* image) {
        const RuleRecord rule = DecodeRuleRecord(image);
        if (!out.json()) {
          out.Line(FormatRule(brain, index, rule));
          return;
        }
        out.Element({{"index", index},
                     {"pattern", SentenceJson(brain, rule.pattern,
                                              SentenceRole::kPattern)},
                     {"template", SentenceJson(brain, rule.response_template,
                                               SentenceRole::kTemplate)},
                     {"strength", rule.strength}});
      });
}

int RunDump(const GlobalOptions& global, const DumpOptions& options) {
  // The records are counted first and the dictionary read after: words are
  // saved before the records that name them, so every record counted names
  // a word the dictionary then holds, even while a writer runs. The stream
  // reads its file as large as it was when opened, a block at a time.
  const DataFileNames names = DataFileNames::In(global.dir);
  if (options.what == "history") {
    RecordStream history(names.history, kHistoryRecordSize);
    DumpHistory(global, *OpenDictionaryForReading(global.dir), history,
                options.json);
  } else if (options.what == "rules") {
    RecordStream rules(names.rules, kRuleRecordSize);
    DumpRules(global, *OpenDictionaryForReading(global.dir), rules,
              options.json);
  } else {
    DumpDictionary(*OpenDictionaryForReading(global.dir), options.json);
  }
  return kExitOk;
}

struct CheckOptions {
  bool fix = false;
};

// Reports the temporary files that interrupted writes left, or with --fix
// removes them. A temporary file is a leftover only when nobody is
// writing: it is listed while holding the lock, for a moment (a writer
// that starts meanwhile waits that moment), and while another program holds
// the lock its files are its own business.
void CheckLeftovers(const GlobalOptions& global, const CheckOptions& options,
                    std::vector<Problem>& problems) {
  if (FindLeftoverTemporaryFiles(global.dir).empty()) return;
  DataDirectoryLock lock;
  if (options.fix) {
    lock = LockForWriting(global);
  } else {
    try {
      lock = DataDirectoryLock::TryAcquire(global.dir);
    } catch (const LockError&) {
      return;  // CheckLock says why
    }
  }
  if (!lock.held()) return;
  std::vector<std::string> leftovers = FindLeftoverTemporaryFiles(global.dir);
  if (options.fix) {
    for (const std::string& path : leftovers) {
      const ResolvedPath at = ResolveDataPath(path.c_str());
      if (::unlinkat(at.directory_fd, at.rest, 0) == 0) {
        std::printf("removed %s\n", EscapeForTerminal(path).c_str());
      }
    }
    leftovers = FindLeftoverTemporaryFiles(global.dir);
  }
  for (const std::string& path : leftovers) {
    problems.push_back({path, "",
                        "a temporary file left by an interrupted write "
                        "(remove it with '" +
                            std::string(kToolName) + " check --fix')"});
  }
}

// A lock that cannot be taken at all is a problem of its own: every command
// that writes, and the window, refuse to write here until its cause is
// gone. A lock another program holds is no problem.
void CheckLock(const GlobalOptions& global, std::vector<Problem>& problems) {
  try {
    DataDirectoryLock::TryAcquire(global.dir);
  } catch (const LockError& error) {
    problems.push_back({error.directory(), "",
                        "cannot be locked: " + error.reason() +
                            "; commands that write refuse to until it can"});
  }
}

// One record file as check sees it. A file that cannot be read at all is
// one problem of its own, listed before the others, and is looked at no
// further: it counts as empty.
struct CheckedFile {
  std::string path;
  size_t record_size = 0;
  std::unique_ptr<RecordStream> stream;
  std::optional<Problem> unreadable;
  std::vector<Problem> problems;
  size_t records = 0;
};

Problem UnreadableProblem(const std::string& path, const IoError& error) {
  std::string what = error.what();  // "<path>: cannot read: ..."
  if (what.rfind(path + ": ", 0) == 0) what.erase(0, path.size() + 2);
  return Problem{path, "", what};
}

// Opens the file, as large as it is now, to be read a block at a time.
CheckedFile OpenRecords(const std::string& path, size_t record_size) {
  CheckedFile file;
  file.path = path;
  file.record_size = record_size;
  try {
    file.stream = std::make_unique<RecordStream>(path, record_size);
  } catch (const IoError& error) {
    file.unreadable = UnreadableProblem(path, error);
  }
  return file;
}

// Streams `file` through check(index, image, findings); a read that fails
// part-way makes the file unreadable after all, and what was found in it
// is dropped. A partial record at the end is a problem unless it is being
// written.
template <typename Check>
void CheckRecords(const GlobalOptions& global, CheckedFile& file, Check check) {
  if (!file.stream) return;
  std::vector<RecordFinding> findings;
  try {
    file.records = static_cast<size_t>(
        file.stream->ForEach([&](int64_t index, const uint8_t* image) {
          check(static_cast<size_t>(index), image, findings);
          AddFindings(file.path, findings, file.problems);
        }));
    if (file.stream->trailing_bytes() > 0 &&
        !PartialRecordBeingWritten(global, file.path, file.record_size)) {
      CheckTrailingBytes(file.records, file.stream->trailing_bytes(), findings);
      AddFindings(file.path, findings, file.problems);
    }
  } catch (const IoError& error) {
    file.unreadable = UnreadableProblem(file.path, error);
    file.problems.clear();
    file.records = 0;
  }
}

// Reads and checks the dictionary; sets `word_count` as CheckDictionary
// does.
std::vector<Problem> CheckDictionaryFile(const DataFileNames& names,
                                         int64_t history_count,
                                         std::optional<Problem>& unreadable,
                                         std::optional<int>* word_count) {
  FileBytes dictionary;
  try {
    dictionary = ReadFileBytes(names.dictionary);
  } catch (const IoError& error) {
    unreadable = UnreadableProblem(names.dictionary, error);
    return {};
  }
  if (dictionary.exists || history_count == 0) {
    return CheckDictionary(names.dictionary, dictionary, word_count);
  }
  // One line for the cause, rather than one per id it leaves unnamed.
  return {{names.dictionary, "",
           "missing, but " + names.history + " holds " +
               Plural(static_cast<size_t>(history_count), "record", "records") +
               " whose words it held; every command that writes refuses "
               "until it is back"}};
}

// Prints the verdict; returns the exit status.
int ReportCheck(const DataFileNames& names,
                const std::vector<Problem>& problems,
                std::optional<int> word_count, size_t history_records,
                size_t rule_records) {
  for (const Problem& problem : problems) {
    std::printf("%s\n", FormatProblem(problem).c_str());
  }
  if (!problems.empty()) {
    std::printf("check: %s found\n",
                Plural(problems.size(), "problem", "problems").c_str());
    return kExitFailure;
  }
  // A folder without the files is clean, but seldom the one meant.
  const std::string files[] = {names.dictionary, names.history, names.rules};
  if (std::none_of(std::begin(files), std::end(files), [](const auto& file) {
        struct stat info;
        return Files().LStat(file.c_str(), &info) == 0 || errno != ENOENT;
      })) {
    const std::filesystem::path folder =
        std::filesystem::absolute(files[0]).parent_path().lexically_normal();
    std::printf(
        "check: none of orvanel.dic, orvanel.hst and orvanel.ars is in %s: "
        "nothing to check (Orvanel makes them as it learns)\n",
        EscapeForTerminal(folder.string()).c_str());
    return kExitOk;
  }
  std::printf(
      "check: no problems (%s, %s, %s)\n",
      Plural(word_count.value_or(0), "word", "words").c_str(),
      Plural(history_records, "history record", "history records").c_str(),
      Plural(rule_records, "rule", "rules").c_str());
  return kExitOk;
}

int RunCheck(const GlobalOptions& global, const CheckOptions& options) {
  const DataFileNames names = DataFileNames::In(global.dir);
  // Open the rules, then the history, then read the dictionary: a writer
  // saves the words before the records that name them, and the records
  // before the rules mined from them, so files taken in this order agree
  // even while a writer runs. Each stream reads its file only as large as
  // it was when opened, a block at a time.
  CheckedFile rules = OpenRecords(names.rules, kRuleRecordSize);
  CheckedFile history = OpenRecords(names.history, kHistoryRecordSize);
  std::optional<Problem> unreadable_dictionary;
  std::optional<int> word_count;
  const std::vector<Problem> dictionary_problems =
      CheckDictionaryFile(names, history.stream ? history.stream->records() : 0,
                          unreadable_dictionary, &word_count);
  CheckRecords(global, history,
               [&](size_t index, const uint8_t* image,
                   std::vector<RecordFinding>& findings) {
                 CheckHistoryRecord(index, DecodeHistoryRecord(image),
                                    word_count, findings);
               });
  CheckRecords(global, rules,
               [&](size_t index, const uint8_t* image,
                   std::vector<RecordFinding>& findings) {
                 CheckRuleRecord(index, DecodeRuleRecord(image), word_count,
                                 findings);
               });

  std::vector<Problem> problems;
  for (const auto* problem :
       {&rules.unreadable, &history.unreadable, &unreadable_dictionary}) {
    if (*problem) problems.push_back(**problem);
  }
  for (const std::vector<Problem>* found :
       std::array<const std::vector<Problem>*, 3>{
           &dictionary_problems, &history.problems, &rules.problems}) {
    problems.insert(problems.end(), found->begin(), found->end());
  }
  CheckLock(global, problems);
  CheckLeftovers(global, options, problems);
  return ReportCheck(names, problems, word_count, history.records,
                     rules.records);
}

}  // namespace

void AddDumpCheckCommands(CommandSet& commands) {
  const GlobalOptions& global = commands.options();

  auto dump = std::make_shared<DumpOptions>();
  CLI::App* dump_command = commands.Add(
      "dump",
      "List the dictionary (words with ids), the history (numbered records) "
      "or the rules (variables as *k, references as <k>)",
      [&global, dump] { return RunDump(global, *dump); });
  dump_command->add_option("file", dump->what, "dict, history or rules")
      ->required()
      ->check(CLI::IsMember({"dict", "history", "rules"}));
  dump_command->add_flag("--json", dump->json, "Print one JSON array instead");

  auto check = std::make_shared<CheckOptions>();
  CLI::App* check_command = commands.Add(
      "check",
      "Validate the three files without changing them; exit status 0 when "
      "clean, 1 when any problem is found",
      [&global, check] { return RunCheck(global, *check); });
  check_command->add_flag("--fix", check->fix,
                          "Remove the temporary files that interrupted "
                          "writes left (waits for the directory's lock)");
}

}  // namespace orvanel::cli
