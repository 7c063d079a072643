// ask and explain: what the brain answers to one input, and why.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "arules_theory.h"
#include "commands.h"
#include "errors.h"
#include "fuzzy_matcher_theory.h"
#include "json_output.h"
#include "random_theory.h"
#include "session.h"

namespace orvanel::cli {

namespace {

struct RespondOptions {
  std::vector<std::string> text;
  bool json = false;
};

std::string JoinWords(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

std::string TheoryName(const TTheorizer& theory) {
  if (dynamic_cast<const TRandomTheory*>(&theory)) return "random";
  if (dynamic_cast<const TFuzzyMatcherTheory*>(&theory)) return "fuzzy matcher";
  if (dynamic_cast<const TFuzzyMatcher2Theory*>(&theory)) {
    return "fuzzy matcher 2";
  }
  if (dynamic_cast<const TARulesTheory*>(&theory)) return "rules";
  return "theory";
}

// Damaged records surface inside the theories as range or overflow errors
// that know nothing of files; say where to look.
[[noreturn]] void ReportDamage(const OrvanelError& error) {
  throw CommandError(std::string("cannot answer: ") + error.what() +
                     " (a damaged history or rules record; run '" + kToolName +
                     " check')");
}

int RunAsk(const GlobalOptions& global, const RespondOptions& options) {
  BrainSession session(global, SessionKind::kAnswerer);
  TOrvanelBrain& brain = session.brain();
  const TSentence input = brain.TextToSentence(JoinWords(options.text));
  std::string response;
  try {
    brain.BestResponse(input);
    response = brain.SentenceToText(brain.Response());
  } catch (const RangeError& error) {
    ReportDamage(error);
  } catch (const OverflowError& error) {
    ReportDamage(error);
  }
  if (options.json) {
    PrintJson({{"response", response},
               {"words", WordIds(brain.Response())},
               {"surety", brain.Surety()},
               {"id", brain.ResponseID()}});
  } else {
    std::printf("%s\nsurety %d, id %d\n", response.c_str(), brain.Surety(),
                brain.ResponseID());
  }
  session.Close();
  return kExitOk;
}

// What one theorizer says to the input.
struct TheoryView {
  std::string name;
  int32_t id = 0;
  int32_t surety = 0;
  TSentence response;
  std::optional<std::string> text;  // empty when `error` says why
  std::string error;
};

// Asks `theory` the way Best Response does: Consider, then ID, GetSurety
// and one GetResponse. A failure is kept in the view, not raised, so the
// other theories are still shown.
TheoryView Consult(TOrvanelBrain& brain, TTheorizer& theory,
                   const TSentence& input) {
  TheoryView view;
  view.name = TheoryName(theory);
  try {
    theory.Consider(input);
    view.id = theory.ID;
    view.surety = theory.GetSurety();
    view.response = theory.GetResponse();
    view.text = brain.SentenceToText(view.response);
  } catch (const OrvanelError& error) {
    view.id = theory.ID;
    view.surety = theory.GetSurety();
    view.error = error.what();
  }
  return view;
}

// Returns the IDs Best Response would draw from: the theories of the
// highest surety, when that is above -100000.
std::vector<int32_t> Keepers(const std::vector<TheoryView>& views) {
  int32_t best = kNoSurety;
  for (const TheoryView& view : views) best = std::max(best, view.surety);
  std::vector<int32_t> ids;
  if (best == kNoSurety) return ids;
  for (const TheoryView& view : views) {
    if (view.surety == best) ids.push_back(view.id);
  }
  return ids;
}

void PrintExplanation(const TOrvanelBrain& brain, const TSentence& input,
                      const std::vector<TheoryView>& views) {
  std::printf("input: %s\n",
              RenderForListing(brain, input, SentenceRole::kPlain).c_str());
  int32_t best = kNoSurety;
  for (const TheoryView& view : views) {
    std::printf(
        "%-16s id %5d  surety %7d  %s\n", view.name.c_str(), view.id,
        view.surety,
        view.text ? view.text->c_str() : ("error: " + view.error).c_str());
    best = std::max(best, view.surety);
  }
  const std::vector<int32_t> keepers = Keepers(views);
  if (keepers.empty()) {
    std::printf("Best Response keeps nothing: no surety is above %d\n",
                kNoSurety);
  } else if (keepers.size() == 1) {
    std::printf("Best Response keeps id %d (surety %d)\n", keepers[0], best);
  } else {
    std::string ids;
    for (const int32_t id : keepers) {
      if (!ids.empty()) ids += ", ";
      ids += std::to_string(id);
    }
    std::printf(
        "Best Response keeps one of ids %s, drawn at random "
        "(a tie at surety %d)\n",
        ids.c_str(), best);
  }
}

int RunExplain(const GlobalOptions& global, const RespondOptions& options) {
  BrainSession session(global, SessionKind::kAnswerer);
  TOrvanelBrain& brain = session.brain();
  const TSentence input = brain.TextToSentence(JoinWords(options.text));
  std::vector<TheoryView> views;
  for (const auto& theory : brain.Theorizers()) {
    views.push_back(Consult(brain, *theory, input));
  }
  if (options.json) {
    Json theories = Json::array();
    for (const TheoryView& view : views) {
      Json entry = {{"id", view.id},
                    {"surety", view.surety},
                    {"words", WordIds(view.response)}};
      if (view.text) {
        entry["response"] = *view.text;
      } else {
        entry["error"] = view.error;
      }
      theories.push_back(std::move(entry));
    }
    PrintJson({{"input", WordIds(input)}, {"theories", std::move(theories)}});
  } else {
    PrintExplanation(brain, input, views);
  }
  session.Close();
  return kExitOk;
}

}  // namespace

void AddRespondCommands(CommandSet& commands) {
  const GlobalOptions& global = commands.options();

  auto ask = std::make_shared<RespondOptions>();
  CLI::App* ask_command = commands.Add(
      "ask",
      "Print the brain's best response to TEXT, then its surety and ID "
      "(new words join the dictionary)",
      [&global, ask] { return RunAsk(global, *ask); });
  ask_command->add_option("text", ask->text, "The sentence to answer")
      ->required();
  ask_command->add_flag(
      "--json", ask->json,
      R"(Print {"response": ..., "words": [ids], "surety": N, "id": N})");

  auto explain = std::make_shared<RespondOptions>();
  CLI::App* explain_command = commands.Add(
      "explain",
      "Show what every theory says to TEXT, in registry order, and which "
      "answer Best Response would keep",
      [&global, explain] { return RunExplain(global, *explain); });
  explain_command->add_option("text", explain->text, "The sentence to consider")
      ->required();
  explain_command->add_flag(
      "--json", explain->json,
      R"(Print {"input": [ids], "theories": [{"id", "surety", "words", )"
      R"("response" or "error"}, ...]})");
}

}  // namespace orvanel::cli
