// chat: a conversation in the terminal that works like the window.
//
// Every sentence typed gets the best response with its surety and ID; the
// user then rates it (Enter keeps Neutral), may type an alternate, and the
// exchange is added to the history as "Add To History" adds it. Lines that
// begin with ":" are chat commands (:wild, :think, :stop, :help, :quit).
// Driven from a pipe, each exchange is three lines: the sentence, the
// rating and the alternate (none after a rating "s"). A rating line that
// is no rating ends a piped chat with exit status 1 (the exchanges before
// it are kept); on a terminal the question is asked again.
//
// The sentences and alternates are read as typed text unless --exact-text
// (operations/typed_input.h); what is left out is said on standard error.
// A sentence in which nothing can be read is refused there, and from a
// pipe its rating and alternate lines are still read and passed over, so
// the exchanges after it keep their framing.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "commands.h"
#include "line_reader.h"
#include "operations/token_probe.h"
#include "operations/typed_input.h"
#include "records/ratings.h"
#include "session.h"
#include "terminal_think.h"
#include "util/errors.h"
#include "util/message_text.h"
#include "util/terminal_text.h"

namespace orvanel::cli {

namespace {

constexpr const char* kHelp =
    "Type a sentence to get the best response, then rate it:\n"
    "  b bad, p poor, n or Enter neutral, f fair, g good, s skip (not added)\n"
    "and type an alternate response, or press Enter for none.\n"
    "  :wild [TEXT]  a wild response (TEXT, or the last sentence, is the "
    "input)\n"
    "  :think        mine the history into rules (Ctrl-C stops it)\n"
    "  :stop         (Ctrl-C stops a running :think)\n"
    "  :help         this list\n"
    "  :quit         end the chat (Ctrl-D does too)\n";

// What the answer to a rating question means.
struct RatingAnswer {
  bool skip = false;
  uint8_t rating = kNeutral;
};

std::optional<RatingAnswer> ParseRatingAnswer(const std::string& text) {
  if (text.empty()) return RatingAnswer{};
  if (text == "s" || text == "skip") return RatingAnswer{true, kNeutral};
  static constexpr std::string_view kLetters = "bpnfg";
  if (text.size() == 1) {
    const size_t at = kLetters.find(static_cast<char>(text[0] | 0x20));
    if (at != std::string_view::npos) {
      return RatingAnswer{false, static_cast<uint8_t>(at)};
    }
  }
  if (const auto rating = ParseRating(text))
    return RatingAnswer{false, *rating};
  return std::nullopt;
}

class Chat {
 public:
  // `directory` is where the brain's files are, as the banner names it.
  Chat(Brain& brain, LineReader& reader, std::string directory,
       TextReading reading)
      : brain_(brain),
        reader_(reader),
        directory_(std::move(directory)),
        reading_(reading) {}

  // True when the chat ended on a line it could not take.
  bool failed() const { return failed_; }

  void Run() {
    if (reader_.interactive()) {
      std::printf(
          "Orvanel chat, with the brain in %s. :help lists the commands; "
          "Ctrl-D ends.\n",
          EscapeForTerminal(directory_).c_str());
    }
    std::string line;
    while (!ended_ && reader_.Read("> ", &line, true)) {
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      if (line[0] == ':') {
        RunChatCommand(line);
      } else {
        Respond(line, /*wild=*/false);
      }
      std::fflush(stdout);
    }
  }

 private:
  void RunChatCommand(const std::string& line) {
    const size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string rest =
        space == std::string::npos ? "" : line.substr(space + 1);
    if (command == ":quit" || command == ":q") {
      ended_ = true;
    } else if (command == ":wild") {
      Respond(rest.empty() ? last_input_ : rest, /*wild=*/true);
    } else if (command == ":think") {
      Think();
    } else if (command == ":stop") {
      std::printf("  nothing is thinking now; Ctrl-C stops a running :think\n");
    } else if (command == ":help") {
      std::fputs(kHelp, stdout);
    } else {
      std::printf("  unknown chat command %s; :help lists them\n",
                  EscapeForTerminal(CutForMessage(command)).c_str());
    }
  }

  // Says `line` on standard error; from a pipe, with the number of the
  // line last read.
  void Say(const std::string& line) const {
    if (reader_.interactive()) {
      std::fprintf(stderr, "%s: %s\n", kToolName, line.c_str());
    } else {
      std::fprintf(stderr, "%s: chat: line %d: %s\n", kToolName,
                   reader_.lines_read(), line.c_str());
    }
  }

  // Asks the brain as "Best Response" or "Wild Response" does, shows the
  // answer, and offers it for rating. An error is shown and the chat goes
  // on, as the window's error box lets the window go on.
  void Respond(const std::string& typed, bool wild) {
    const InputReading read = ReadInput(typed, reading_);
    if (read.refused()) {
      Say(read.refusal);
      PassOverExchange();
      return;
    }
    if (!read.warning.empty()) Say(read.warning);
    const std::string& input = read.text;
    std::string response;
    try {
      const Sentence sentence = brain_.TextToSentence(input);
      if (wild) {
        brain_.WildResponse();
      } else {
        brain_.BestResponse(sentence);
      }
      response = brain_.SentenceToText(brain_.response());
    } catch (const OrvanelError& error) {
      std::fprintf(stderr, "%s: %s\n", kToolName, error.what());
      return;
    }
    last_input_ = input;
    std::printf("%s\n  surety %d, id %d\n", response.c_str(), brain_.surety(),
                brain_.response_id());
    std::fflush(stdout);
    RateAndRecord(input, response, brain_.response_id());
  }

  void RateAndRecord(const std::string& input, const std::string& response,
                     int32_t response_id) {
    if (probe_.Tokens(input).empty() || probe_.Tokens(response).empty()) {
      std::printf("  %s\n", kAddRefusal);
      return;
    }
    const std::optional<RatingAnswer> answer = AskRating();
    if (!answer || answer->skip) return;
    std::string typed;
    if (!reader_.Read("alternate (Enter for none): ", &typed, false)) {
      ended_ = true;
      return;
    }
    const InputReading alternate =
        ReadInput(typed, reading_, TextRole::kOptional);
    if (!alternate.warning.empty()) Say(alternate.warning);
    const AddOutcome outcome = brain_.AddToHistory(
        input, response, alternate.text, answer->rating, response_id);
    if (outcome.added()) {
      std::printf("  added as record %d (%s)\n", outcome.index,
                  RatingName(outcome.record.rating).c_str());
    } else if (outcome.status == AddStatus::kNotAddable) {
      std::printf("  %s\n", kAddRefusal);
    } else {
      std::fprintf(stderr, "%s: %s\n", kToolName, outcome.Message().c_str());
    }
  }

  // From a pipe, reads the rating and alternate lines of an exchange that
  // is not rated, so that the next line read is the next sentence. On a
  // terminal nothing was asked, so nothing is read.
  void PassOverExchange() {
    if (reader_.interactive()) return;
    const std::optional<RatingAnswer> answer = AskRating();
    if (!answer || answer->skip) return;
    std::string alternate;
    if (!reader_.Read("", &alternate, false)) ended_ = true;
  }

  // Asks for the rating until it is one. Returns nothing when the input
  // ended, or when a piped line is no rating, which ends the chat.
  std::optional<RatingAnswer> AskRating() {
    std::string text;
    for (;;) {
      if (!reader_.Read("rate it [b/p/N/f/g, s skips]: ", &text, false)) {
        ended_ = true;
        return std::nullopt;
      }
      if (const auto parsed = ParseRatingAnswer(text)) return parsed;
      if (!reader_.interactive()) {
        // From a pipe nobody can answer again, and reading on would take
        // the next sentence for an alternate: stop before anything is
        // stored wrongly.
        std::fprintf(stderr,
                     "%s: chat: line %d: \"%s\" is not a rating (b, p, n, "
                     "f, g, Enter for neutral, or s to skip); the chat ends "
                     "here\n",
                     kToolName, reader_.lines_read(),
                     EscapeForTerminal(CutForMessage(text)).c_str());
        ended_ = true;
        failed_ = true;
        return std::nullopt;
      }
      std::printf(
          "  answer b, p, n, f or g (Enter keeps neutral), or s to "
          "skip\n");
    }
  }

  void Think() {
    try {
      const ThinkOutcome outcome =
          RunThink(brain_, ::isatty(STDERR_FILENO) != 0);
      const std::string counts = DescribeCountsInLine(outcome);
      if (!counts.empty()) std::printf("  %s\n", counts.c_str());
      if (outcome.interrupted) {
        std::printf("  %s\n", DescribeStop(outcome).c_str());
      }
    } catch (const OrvanelError& error) {
      std::fprintf(stderr, "%s: %s\n", kToolName, error.what());
    }
  }

  Brain& brain_;
  LineReader& reader_;
  std::string directory_;
  TextReading reading_;
  TokenProbe probe_;
  std::string last_input_;
  bool ended_ = false;
  bool failed_ = false;
};

int RunChat(const GlobalOptions& global) {
  DataSession session = OpenSession(global, SessionKind::kWriter);
  LineReader reader;
  Chat chat(session.brain(), reader, session.directory(), ReadingOf(global));
  chat.Run();
  session.Close();
  return chat.failed() ? kExitFailure : kExitOk;
}

}  // namespace

void AddChatCommand(CommandSet& commands) {
  const GlobalOptions& global = commands.options();
  commands
      .Add("chat",
           "Talk with the brain: each response is rated (b/p/n/f/g, Enter "
           "keeps Neutral), may get an alternate, and is added to the "
           "history. From a pipe, give three lines per exchange: sentence, "
           "rating, alternate",
           [&global] { return RunChat(global); })
      ->footer(std::string("In the chat:\n") + kHelp);
}

}  // namespace orvanel::cli
