// add, import, export and forget: putting records into the history and
// taking them out again.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands.h"
#include "data_files.h"
#include "directory_lock.h"
#include "files/data_file_names.h"
#include "files/record_file.h"
#include "files/temporary_files.h"
#include "history/history_lines.h"
#include "interruption.h"
#include "json_output.h"
#include "number_options.h"
#include "operations/history_export.h"
#include "operations/history_forget.h"
#include "operations/history_import.h"
#include "operations/listing_text.h"
#include "output_spool.h"
#include "plural.h"
#include "records/dictionary.h"
#include "records/ratings.h"
#include "session.h"
#include "util/errors.h"
#include "util/line_spool.h"
#include "util/terminal_text.h"

namespace orvanel::cli {

namespace {

// What import and forget answer to Ctrl-C and SIGTERM: from the moment it
// is made (the start of the command) to the end of the command's work, a
// signal stops the command, which says so in one line "<what>: <reason>"
// ("import: nothing imported: interrupted by Ctrl-C") and exits with 130
// (Ctrl-C) or 143 (SIGTERM). Once the work is done, a signal is too late
// and the command ends as it would have.
class StopAnswer {
 public:
  // `what` starts the line: "import: nothing imported".
  explicit StopAnswer(std::string what) : what_(std::move(what)) {}

  // "interrupted by Ctrl-C" once a signal came, otherwise empty.
  std::string Reason() const {
    if (latch_.signal() == 0) return {};
    return "interrupted by " + latch_.SignalName();
  }

  // Ends the command with the line for `reason`.
  [[noreturn]] void Stop(const std::string& reason) const {
    throw CommandInterrupted(what_ + ": " + reason, latch_.ExitStatus());
  }

  // Ends the command when a signal came.
  void StopIfAsked() const {
    if (const std::string reason = Reason(); !reason.empty()) Stop(reason);
  }

  // Returns what `step` returns; a step that waits for the lock and was
  // interrupted there ends the command with its reason.
  template <typename Step>
  auto Locking(Step step) const -> decltype(step()) {
    try {
      return step();
    } catch (const CommandInterrupted& interrupted) {
      throw CommandInterrupted(what_ + ": " + interrupted.what(),
                               interrupted.status());
    }
  }

 private:
  const InterruptionLatch latch_;
  const std::string what_;
};

// ---- add ----

struct AddOptions {
  std::string input;
  std::string response;
  std::string alternate;
  std::string rating = "neutral";
  std::string id = "0";  // as typed: see number_options.h
};

int RunAdd(const GlobalOptions& global, const AddOptions& options) {
  const ExchangeReading read = ReadExchange(
      options.input, options.response, options.alternate, ReadingOf(global));
  if (SayWhatWasRead(read.warning, read.refusal)) return kExitFailure;
  DataSession session = OpenSession(global, SessionKind::kWriter);
  Brain& brain = session.brain();
  const AddOutcome outcome = brain.AddToHistory(
      read.input, read.response, read.alternate,
      ParseRating(options.rating).value_or(kNeutral),
      static_cast<int32_t>(WholeNumber(options.id, kResponseIdRange)));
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
  bool strict = false;
};

// Says which lines the import did not read in full, after its summary.
void ReportLosses(const std::string& name, const ImportLosses& losses) {
  if (losses.empty()) return;
  std::fprintf(stderr, "%s: import: %s\n", kToolName,
               DescribeLosses(losses).c_str());
  // What a loss quotes is escaped already; the file's name is not.
  const std::string shown = EscapeForTerminal(name);
  for (const ImportLoss& loss : losses.first) {
    std::fprintf(stderr, "%s:%lld: %s\n", shown.c_str(),
                 static_cast<long long>(loss.line), loss.what.c_str());
  }
  const int64_t more = losses.lines - static_cast<int64_t>(losses.first.size());
  if (more > 0) {
    std::fprintf(stderr, "and %lld more %s\n", static_cast<long long>(more),
                 more == 1 ? "line" : "lines");
  }
}

// Prints the messages of a refused import's bad lines and says how many.
int RefuseBadLines(LineSpool& errors) {
  // The messages quote the file's name and fields.
  int64_t line = 0;
  std::string error;
  while (errors.Next(&line, &error)) {
    std::fprintf(stderr, "%s\n", EscapeForTerminal(error).c_str());
  }
  std::fprintf(stderr, "%s: import: nothing imported: %zu bad %s\n", kToolName,
               errors.size(), errors.size() == 1 ? "line" : "lines");
  return kExitFailure;
}

int RunImport(const GlobalOptions& global, const ImportOptions& options) {
  const StopAnswer answer("import: nothing imported");
  ImportRequest request;
  request.path = options.file;
  request.name = options.file == "-" ? "<stdin>" : options.file;
  request.reading = ReadingOf(global);
  request.strict = options.strict;
  request.hooks.stop_reason = [&answer] { return answer.Reason(); };
  // Taken only for a file worth importing.
  std::optional<DataSession> session;
  ImportResult result;
  try {
    result = ImportHistory(request, [&]() -> Brain& {
      session.emplace(answer.Locking(
          [&global] { return OpenSession(global, SessionKind::kWriter); }));
      return session->brain();
    });
  } catch (...) {
    // Unless the records go in, the dictionary file keeps none of their
    // words.
    if (session) session->Abandon();
    throw;
  }
  if (!result.dropped_words.empty()) {
    std::fprintf(stderr,
                 "%s: import: the dictionary is full (%d words): %s "
                 "dropped from the sentences: %s\n",
                 kToolName, kMaxDictionaryWords,
                 Plural(static_cast<int64_t>(result.dropped_words.size()),
                        "new word was", "new words were")
                     .c_str(),
                 ListSomeWords(result.dropped_words).c_str());
  }
  if (result.status != ImportStatus::kImported && session) session->Abandon();
  std::string reason = result.reason;
  if (!result.undo_problems.empty()) {
    reason +=
        "; and the files could not all be put back: " + result.undo_problems;
  }
  switch (result.status) {
    case ImportStatus::kImported:
      break;
    case ImportStatus::kBadLines:
      return RefuseBadLines(result.errors);
    case ImportStatus::kStopped:
      answer.Stop(reason);
    case ImportStatus::kUnreadable:
      throw CommandError(reason);
    case ImportStatus::kNotReadInFull:
      // The reason quotes what it lost, escaped already.
      std::fprintf(stderr, "%s: import: nothing imported: %s: %s\n", kToolName,
                   EscapeForTerminal(request.name).c_str(), reason.c_str());
      return kExitFailure;
    case ImportStatus::kWriteFailed:
      // A write that failed after a signal came still ends as interrupted.
      if (!answer.Reason().empty()) answer.Stop(reason);
      throw CommandError("import: nothing imported: " + reason);
  }
  session->Close();
  std::printf(
      "imported %s; the dictionary got %s (%d of %d in use)\n",
      Plural(static_cast<int64_t>(result.records), "record", "records").c_str(),
      Plural(result.new_words, "new word", "new words").c_str(),
      session->brain().word_count(), kMaxDictionaryWords);
  std::fflush(stdout);
  ReportLosses(request.name, result.losses);
  return kExitOk;
}

// ---- export ----

struct ExportOptions {
  bool json = false;
};

int RunExport(const GlobalOptions& global, const ExportOptions& options) {
  const std::string path = DataFileNames::In(global.dir).history;
  std::unique_ptr<Brain> brain;
  // A refused record must leave the output empty, so the lines wait in a
  // spool until every record has been rendered.
  OutputSpool spool;
  std::string line_text;
  const ExportSummary summary = ExportHistory(
      path,
      [&]() -> const Brain& {
        brain = OpenDictionaryForReading(global.dir);
        return *brain;
      },
      options.json ? ExportForm::kAnyText : ExportForm::kImportLines,
      [&](int64_t index, const HistoryLine& line) {
        if (options.json) {
          const Json object = {{"index", index},
                               {"input", line.input},
                               {"response", line.response},
                               {"rating", RatingName(line.rating)},
                               {"alternate", line.alternate},
                               {"id", line.id}};
          line_text = JsonText(object);
        } else {
          line_text = FormatHistoryLine(line);
        }
        line_text += '\n';
        spool.Write(line_text);
      });
  if (summary.trailing_bytes > 0 &&
      !PartialRecordBeingWritten(global, path, kHistoryRecordSize)) {
    WarnAboutTrailingBytes(path, static_cast<size_t>(summary.records),
                           static_cast<size_t>(summary.trailing_bytes));
  }
  spool.CopyTo(stdout);
  return kExitOk;
}

// ---- forget ----

struct ForgetOptions {
  std::vector<std::string> indexes;  // as typed: see number_options.h
};

int RunForget(const GlobalOptions& global, const ForgetOptions& options) {
  const StopAnswer answer("forget: nothing forgotten");
  const DataDirectoryLock lock =
      answer.Locking([&global] { return LockForWriting(global); });
  if (lock.held()) RemoveLeftoverTemporaryFiles(global.dir);
  const auto brain = OpenDictionaryForReading(global.dir);
  std::set<int64_t> indexes;
  for (const std::string& text : options.indexes) {
    indexes.insert(WholeNumber(text, kHistoryIndexRange));
  }
  ForgetOutcome outcome;
  try {
    outcome = ForgetHistoryRecords(brain->files().history, indexes,
                                   [&answer] { return answer.Reason(); });
  } catch (const ForgetRefused& refusal) {
    throw CommandError(refusal.what());
  }
  if (!outcome.stopped.empty()) answer.Stop(outcome.stopped);
  for (const auto& [index, record] : outcome.removed) {
    std::printf("removed %s\n",
                FormatHistoryRecord(*brain, index, record).c_str());
  }
  std::printf(
      "the history now holds %s; the rules keep their strengths until the "
      "next 'think' rescores them\n",
      Plural(outcome.remaining, "record", "records").c_str());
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
        return ParseRating(text) ? std::string() : RatingRefusal(text);
      });
  add_command
      ->add_option("--id", add->id,
                   "The ID of the theory that responded (default: 0)")
      ->type_name("INT")
      ->check(WholeNumberCheck(kResponseIdRange));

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
  import_command->add_flag(
      "--strict", import->strict,
      "Import nothing when a line would not be read in full (text that "
      "cannot be read, a sentence of more than 30 words, a word of more "
      "than 20 letters), naming the first such line");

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
      ->type_name("INT")
      ->check(WholeNumberCheck(kHistoryIndexRange))
      ->required();
}

}  // namespace orvanel::cli
