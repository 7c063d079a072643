// dump and check: looking at the three files without changing them.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "data_files.h"
#include "directory_lock.h"
#include "errors.h"
#include "file_check.h"
#include "json_output.h"
#include "ratings.h"
#include "render.h"
#include "session.h"
#include "temporary_files.h"
#include "terminal_text.h"

namespace orvanel::cli {

namespace {

struct DumpOptions {
  std::string what;
  bool json = false;
};

void DumpDictionary(const TOrvanelBrain& brain, bool json) {
  Json words = Json::array();
  for (int id = 1; id <= brain.WordCount(); ++id) {
    const std::string word(brain.Words(id));
    if (json) {
      words.push_back({{"id", id}, {"word", word}});
    } else {
      std::printf("%5d  %s\n", id, EscapeForTerminal(word).c_str());
    }
  }
  if (json) PrintJson(words);
}

void DumpHistory(const TOrvanelBrain& brain, const HistoryContents& history,
                 bool json) {
  const std::string& path = brain.HistoryFileName();
  Json records = Json::array();
  for (size_t i = 0; i < history.records.size(); ++i) {
    const THistoryRec& rec = history.records[i];
    if (json) {
      records.push_back(
          {{"index", i},
           {"input", SentenceJson(brain, rec.Input, SentenceRole::kPlain)},
           {"response",
            SentenceJson(brain, rec.Response, SentenceRole::kPlain)},
           {"id", rec.ResponseID},
           {"rating", rec.Rating},
           {"rating_name", RatingName(rec.Rating)},
           {"alternate",
            SentenceJson(brain, rec.Alternate, SentenceRole::kPlain)}});
    } else {
      std::printf(
          "%s\n",
          FormatHistoryRecord(brain, static_cast<int64_t>(i), rec).c_str());
    }
  }
  if (json) PrintJson(records);
  WarnAboutTrailingBytes(path, history.records.size(), history.trailing_bytes);
}

void DumpRules(const TOrvanelBrain& brain, const RulesContents& rules,
               bool json) {
  const std::string& path = brain.RulesFileName();
  Json records = Json::array();
  for (size_t i = 0; i < rules.records.size(); ++i) {
    const TRuleRec& rule = rules.records[i];
    if (json) {
      records.push_back({{"index", i},
                         {"pattern", SentenceJson(brain, rule.Pattern,
                                                  SentenceRole::kPattern)},
                         {"template", SentenceJson(brain, rule.Template,
                                                   SentenceRole::kTemplate)},
                         {"strength", rule.Strength}});
    } else {
      std::printf("%s\n",
                  FormatRule(brain, static_cast<int64_t>(i), rule).c_str());
    }
  }
  if (json) PrintJson(records);
  WarnAboutTrailingBytes(path, rules.records.size(), rules.trailing_bytes);
}

int RunDump(const GlobalOptions& global, const DumpOptions& options) {
  // The records first, the dictionary after them: words are saved before
  // the records that name them, so this order never sees an id whose word
  // is not yet in the file, even while a writer runs.
  const TOrvanelBrain names(global.dir, TOrvanelBrain::TheorizerFactory{});
  if (options.what == "history") {
    const HistoryContents history = ReadHistoryFile(names.HistoryFileName());
    DumpHistory(*OpenDictionaryForReading(global.dir), history, options.json);
  } else if (options.what == "rules") {
    const RulesContents rules = ReadRulesFile(names.RulesFileName());
    DumpRules(*OpenDictionaryForReading(global.dir), rules, options.json);
  } else {
    DumpDictionary(*OpenDictionaryForReading(global.dir), options.json);
  }
  return kExitOk;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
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
  const DataDirectoryLock lock =
      options.fix ? LockForWriting(global)
                  : DataDirectoryLock::TryAcquire(global.dir, kToolName);
  if (lock.state() == DataDirectoryLock::State::kBusy) return;
  std::vector<std::string> leftovers = FindLeftoverTemporaryFiles(global.dir);
  if (options.fix) {
    for (const std::string& path : leftovers) {
      if (::unlink(path.c_str()) == 0) {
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

int RunCheck(const GlobalOptions& global, const CheckOptions& options) {
  // Only the file names are taken from the brain; nothing is loaded.
  const TOrvanelBrain names(global.dir, TOrvanelBrain::TheorizerFactory{});
  std::vector<Problem> problems;
  auto take = [&problems](std::vector<Problem> found) {
    problems.insert(problems.end(), found.begin(), found.end());
  };
  // A file that cannot be read at all is one problem of its own, and is
  // looked at no further.
  auto read = [&problems](const std::string& path) -> std::optional<FileBytes> {
    try {
      return ReadFileBytes(path);
    } catch (const IoError& error) {
      std::string what = error.what();  // "<path>: cannot read: ..."
      if (what.rfind(path + ": ", 0) == 0) what.erase(0, path.size() + 2);
      problems.push_back({path, "", what});
      return std::nullopt;
    }
  };

  // Read the rules, then the history, then the dictionary: a writer saves
  // the words before the records that name them, and the records before
  // the rules mined from them, so files read in this order agree even
  // while a writer runs.
  const std::optional<FileBytes> rules_file = read(names.RulesFileName());
  const std::optional<FileBytes> history_file = read(names.HistoryFileName());
  const std::optional<FileBytes> dictionary = read(names.DictFileName());
  const HistoryContents history =
      SplitHistory(history_file.value_or(FileBytes{}));
  const RulesContents rules = SplitRules(rules_file.value_or(FileBytes{}));

  std::optional<int> word_count;
  if (dictionary && !dictionary->exists && !history.records.empty()) {
    // One line for the cause, rather than one per id it leaves unnamed.
    problems.push_back(
        {names.DictFileName(), "",
         "missing, but " + names.HistoryFileName() + " holds " +
             Plural(history.records.size(), "record", "records") +
             " whose words it held; every command that writes refuses until "
             "it is back"});
  } else if (dictionary) {
    take(CheckDictionary(names.DictFileName(), *dictionary, &word_count));
  }
  take(CheckHistory(names.HistoryFileName(), history, word_count));
  take(CheckRules(names.RulesFileName(), rules, word_count));
  CheckLeftovers(global, options, problems);

  for (const Problem& problem : problems) {
    std::printf("%s\n", FormatProblem(problem).c_str());
  }
  if (!problems.empty()) {
    std::printf("check: %s found\n",
                Plural(problems.size(), "problem", "problems").c_str());
    return kExitFailure;
  }
  std::printf(
      "check: no problems (%s, %s, %s)\n",
      Plural(word_count.value_or(0), "word", "words").c_str(),
      Plural(history.records.size(), "history record", "history records")
          .c_str(),
      Plural(rules.records.size(), "rule", "rules").c_str());
  return kExitOk;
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
