// dump and check: looking at the three files without changing them.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "data_files.h"
#include "errors.h"
#include "file_check.h"
#include "json_output.h"
#include "ratings.h"
#include "render.h"
#include "session.h"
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

void DumpHistory(const TOrvanelBrain& brain, bool json) {
  const std::string& path = brain.HistoryFileName();
  const HistoryContents history = ReadHistoryFile(path);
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

void DumpRules(const TOrvanelBrain& brain, bool json) {
  const std::string& path = brain.RulesFileName();
  const RulesContents rules = ReadRulesFile(path);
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
  const auto brain = OpenDictionaryForReading(global.dir);
  if (options.what == "dict") {
    DumpDictionary(*brain, options.json);
  } else if (options.what == "history") {
    DumpHistory(*brain, options.json);
  } else {
    DumpRules(*brain, options.json);
  }
  return kExitOk;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int RunCheck(const GlobalOptions& global) {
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

  std::optional<int> word_count;
  if (const auto dictionary = read(names.DictFileName())) {
    take(CheckDictionary(names.DictFileName(), *dictionary, &word_count));
  }
  const HistoryContents history =
      SplitHistory(read(names.HistoryFileName()).value_or(FileBytes{}));
  take(CheckHistory(names.HistoryFileName(), history, word_count));
  const RulesContents rules =
      SplitRules(read(names.RulesFileName()).value_or(FileBytes{}));
  take(CheckRules(names.RulesFileName(), rules, word_count));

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

  commands.Add(
      "check",
      "Validate the three files without changing them; exit status 0 when "
      "clean, 1 when any problem is found",
      [&global] { return RunCheck(global); });
}

}  // namespace orvanel::cli
