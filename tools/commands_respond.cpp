// ask and explain: what the brain answers to one input, and why.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "json_output.h"
#include "response_explanation.h"
#include "session.h"
#include "util/errors.h"

namespace orvanel::cli {

namespace {

// Filled by the argument parser and read when the command runs; ask and explain each get their own
// instance.
struct RespondOptions {
  // One element per shell argument, so a sentence may be typed without quotes; JoinWords puts it
  // back together.
  std::vector<std::string> text;
  bool json = false;
};

// The space goes in before a word, and only once something has been collected, so the result has
// no trailing space. {"how", "are", "you"} gives "how are you"; empty words at the front add
// nothing, while one in the middle leaves two spaces.
std::string JoinWords(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// Damaged records surface inside the theories as range or overflow errors
// that know nothing of files; say where to look.
[[noreturn]] void ReportDamage(const std::string& what) {
  // The tool's name goes into the hint so that the user can copy the check command as it stands.
  throw CommandError("cannot answer: " + what +
                     " (a damaged history or rules record; run '" + kToolName +
                     " check')");
}

// Reads the command's text as the tool reads typed text, saying what it
// left out. Returns nothing, having said why, when the text is refused.
std::optional<std::string> ReadText(const GlobalOptions& global,
                                    const RespondOptions& options) {
  // The warning and the refusal both go through SayWhatWasRead, whose true result means the text
  // is refused. Text that only drew a warning is still returned and answered.
  InputReading read = ReadInput(JoinWords(options.text), ReadingOf(global));
  if (SayWhatWasRead(read.warning, read.refusal)) return std::nullopt;
  return std::move(read.text);
}

// Refused text ends the command before any session is opened. Output waits until both the answer
// and its text exist, so a damaged record leaves standard output empty and raises CommandError
// instead.
int RunAsk(const GlobalOptions& global, const RespondOptions& options) {
  const std::optional<std::string> text = ReadText(global, options);
  if (!text) return kExitFailure;
  DataSession session = OpenSession(global, SessionKind::kAnswerer);
  Brain& brain = session.brain();
  // This stands outside the try block, so an error raised while the input is turned into a
  // sentence is not reported as a damaged record.
  const Sentence input = brain.TextToSentence(*text);
  std::string response;
  try {
    // BestResponse leaves its result in the brain; response(), surety() and response_id() below
    // read it from there, so they must come after this call. Turning the answer into text can also
    // meet a bad record, which is why it shares the try block.
    brain.BestResponse(input);
    response = brain.SentenceToText(brain.response());
  } catch (const RangeError& error) {
    ReportDamage(error.what());
  } catch (const OverflowError& error) {
    ReportDamage(error.what());
  }
  if (options.json) {
    PrintJson({{"response", response},
               {"words", WordIds(brain.response())},
               {"surety", brain.surety()},
               {"id", brain.response_id()}});
  } else {
    std::printf("%s\nsurety %d, id %d\n", response.c_str(), brain.surety(),
                brain.response_id());
  }
  // Reached only when an answer was printed; when ReportDamage raises, the session is left to its
  // destructor.
  session.Close();
  return kExitOk;
}

// One theory's line of the explanation, rendered.
struct TheoryView {
  std::string name;
  int32_t id = 0;
  int32_t surety = 0;
  // Stays empty when the theory gave no answer or raised; the JSON listing then shows its words
  // from this empty sentence.
  Sentence response;
  std::optional<std::string> text;  // empty when `error` says why
  std::string error;
  bool kept = false;
};

// Catches the error of an answer that cannot be turned into text and keeps it in the view, so one
// bad answer costs its own line and not the whole explanation.
TheoryView ViewOf(const Brain& brain, const TheoryAnswer& answer, bool kept) {
  TheoryView view;
  view.name = answer.name;
  view.id = answer.id;
  view.surety = answer.surety;
  view.kept = kept;
  // A theory without an answer keeps the default sentence, which is still rendered below, so its
  // text is set unless that rendering raises.
  if (answer.answer) view.response = *answer.answer;
  try {
    view.text = brain.SentenceToText(view.response);
  } catch (const OrvanelError& error) {
    view.error = error.what();
  }
  return view;
}

// The explanation the brain left, one view per theory in registry order.
// When Best Response failed, the theory that raised comes last with the
// error.
std::vector<TheoryView> ViewsOf(const Brain& brain,
                                const std::string& failure) {
  const ResponseExplanation& why = brain.explanation();
  std::vector<TheoryView> views;
  for (size_t i = 0; i < why.theories.size(); ++i) {
    // `kept` is a position in why.theories, not a theory's ID, so it is compared with the index.
    views.push_back(ViewOf(brain, why.theories[i], why.kept == i));
  }
  // Answers are recorded in registry order, so their count is also the position of the theory that
  // raised: with three answers recorded, theorizers()[3] failed. If that order changed, the error
  // would be shown under the wrong name.
  const size_t failed_at = why.theories.size();
  // When every theory has its answer recorded, no position is left to blame and no line is added,
  // even though `failure` is set.
  if (!failure.empty() && failed_at < brain.theorizers().size()) {
    const Theorizer& theory = *brain.theorizers()[failed_at];
    TheoryView view;
    view.name = theory.ShortName();
    view.id = theory.id();
    view.surety = theory.surety();
    view.error = failure;
    views.push_back(std::move(view));
  }
  return views;
}

std::string JoinIds(const std::vector<int32_t>& ids) {
  std::string text;
  for (const int32_t id : ids) {
    if (!text.empty()) text += ", ";
    text += std::to_string(id);
  }
  return text;
}

// Prints the input, one line per theory and then the verdict. The verdict comes from the brain's
// explanation rather than from the views, so it states the choice that was made and does not work
// it out again.
void PrintExplanation(const Brain& brain, const Sentence& input,
                      const std::vector<TheoryView>& views) {
  std::printf("input: %s\n",
              RenderForListing(brain, input, SentenceRole::kPlain).c_str());
  for (const TheoryView& view : views) {
    // The temporary "error: ..." string lives until printf returns, so its c_str() is valid for
    // the call; storing that pointer in a variable first would leave it dangling.
    std::printf(
        "%-16s id %5d  surety %7d  %s%s\n", view.name.c_str(), view.id,
        view.surety,
        view.text ? view.text->c_str() : ("error: " + view.error).c_str(),
        view.kept ? "   <- kept" : "");
  }
  const ResponseExplanation& why = brain.explanation();
  // Without a finished choice, a null Kept() would be reported below as no theory being sure
  // enough.
  if (!why.finished) return;  // the error says why
  const TheoryAnswer* kept = why.Kept();
  if (kept == nullptr) {
    std::printf("Best Response keeps nothing: no surety is above %d\n",
                kNoSurety);
  } else if (!why.Tie()) {
    std::printf("Best Response keeps id %d (surety %d)\n", kept->id,
                kept->surety);
  } else {
    // In a tie kept->surety is the surety of all the tied IDs, so one number serves for the whole
    // list.
    std::printf(
        "Best Response keeps one of ids %s, drawn at random "
        "(a tie at surety %d): it drew id %d\n",
        JoinIds(why.TiedIds()).c_str(), kept->surety, kept->id);
  }
}

void PrintExplanationJson(const Brain& brain, const Sentence& input,
                          const std::vector<TheoryView>& views) {
  Json theories = Json::array();
  for (const TheoryView& view : views) {
    Json entry = {{"id", view.id},
                  {"name", view.name},
                  {"surety", view.surety},
                  {"words", WordIds(view.response)}};
    // Each entry carries either "response" or "error", never both, so a reader of the JSON can
    // tell them apart by the key present.
    if (view.text) {
      entry["response"] = *view.text;
    } else {
      entry["error"] = view.error;
    }
    theories.push_back(std::move(entry));
  }
  const ResponseExplanation& why = brain.explanation();
  const TheoryAnswer* kept = why.Kept();
  // "kept" is written as null when nothing was kept, so the key is there in either case.
  PrintJson({{"input", WordIds(input)},
             {"theories", std::move(theories)},
             {"tied", why.TiedIds()},
             {"kept", kept ? Json(kept->id) : Json(nullptr)}});
}

// Unlike RunAsk, this holds a range or overflow error back as text, shows what the theories said
// up to that point, and only then raises it through ReportDamage. The command therefore still
// fails on damage, but after its output.
int RunExplain(const GlobalOptions& global, const RespondOptions& options) {
  const std::optional<std::string> text = ReadText(global, options);
  if (!text) return kExitFailure;
  DataSession session = OpenSession(global, SessionKind::kAnswerer);
  Brain& brain = session.brain();
  const Sentence input = brain.TextToSentence(*text);
  // What the explanation shows is the choice Best Response itself made.
  std::string failure;
  try {
    brain.BestResponse(input);
    // Works on the explanation BestResponse has just left, so it must come second. An error here
    // is handled like one from BestResponse itself.
    brain.CompleteExplanation();  // the answers of the theories not drawn
  } catch (const RangeError& error) {
    failure = error.what();
  } catch (const OverflowError& error) {
    failure = error.what();
  }
  const std::vector<TheoryView> views = ViewsOf(brain, failure);
  if (options.json) {
    PrintExplanationJson(brain, input, views);
  } else {
    PrintExplanation(brain, input, views);
  }
  // Pushes the explanation out before the exception leaves this function, so that an error message
  // on the unbuffered standard error cannot overtake it.
  std::fflush(stdout);
  if (!failure.empty()) ReportDamage(failure);
  session.Close();
  return kExitOk;
}

}  // namespace

void AddRespondCommands(CommandSet& commands) {
  // Held by reference: the callbacks see the global options as they are when the command runs, not
  // as they were at registration. `commands` must outlive them.
  const GlobalOptions& global = commands.options();

  // The parser writes into this object through the references given to add_option and add_flag,
  // after this function has returned. The copy of the shared pointer in the callback keeps it
  // alive until then; a local struct would be gone.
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
      "Ask Best Response about TEXT and show what every theory said, in "
      "registry order, and which answer it kept and why",
      [&global, explain] { return RunExplain(global, *explain); });
  explain_command->add_option("text", explain->text, "The sentence to consider")
      ->required();
  explain_command->add_flag(
      "--json", explain->json,
      R"(Print {"input": [ids], "theories": [{"id", "name", "surety", )"
      R"("words", "response" or "error"}, ...], "tied": [ids], "kept": id})");
}

}  // namespace orvanel::cli
