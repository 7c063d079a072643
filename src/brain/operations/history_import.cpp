#include "operations/history_import.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "history/history_add.h"
#include "history/history_lines.h"
#include "operations/import_undo.h"
#include "operations/token_probe.h"
#include "records/dictionary.h"
#include "records/sentence.h"
#include "text/token_bytes.h"
#include "util/errors.h"
#include "util/message_text.h"

namespace orvanel {

namespace {

// The runs of bytes outside ASCII in `text`: what the tokenizer, handed
// the text exactly, turns into separators although they were typed as
// letters or marks.
std::vector<std::string> NonAsciiRuns(std::string_view text) {
  std::vector<std::string> runs;
  bool in_run = false;
  for (const char c : text) {
    const bool outside = static_cast<unsigned char>(c) >= 0x80;
    if (outside && !in_run) runs.emplace_back();
    if (outside) runs.back().push_back(c);
    in_run = outside;
  }
  return runs;
}

// One text of a line, as the import reads it.
struct ReadText {
  std::string text;  // for the tokenizer
  std::vector<std::string> dropped;
  bool nothing_readable = false;  // refused as a sentence
};

ReadText ReadField(const std::string& typed, TextReading reading) {
  ReadText read;
  if (reading == TextReading::kExact) {
    read.text = typed;
    read.dropped = NonAsciiRuns(typed);
    return read;
  }
  InputReading input = ReadInput(typed, reading);
  read.text = std::move(input.text);
  read.dropped = std::move(input.dropped);
  read.nothing_readable = input.refused();
  return read;
}

// The fields of a line with its texts as the import reads them.
HistoryLine ReadFields(HistoryLine fields, TextReading reading) {
  if (reading == TextReading::kExact) return fields;
  for (std::string* text :
       {&fields.input, &fields.response, &fields.alternate}) {
    *text = ReadField(*text, reading).text;
  }
  return fields;
}

// Why a sentence of a line yields no word, for `role` ("input").
std::string NoWord(const std::string& role, const std::string& typed,
                   const ReadText& read) {
  std::string reason = "the " + role + " yields no word";
  if (read.nothing_readable) {
    reason += ": nothing in \"" + CutForMessage(typed) + "\" can be read";
  }
  return reason + " (" + kAddRefusal + ")";
}

// What the tokenizer cuts from a text it reads.
struct TextCuts {
  int tokens = 0;
  std::string long_word;  // the first kept word of more than 20 letters
};

TextCuts CutsOf(std::string_view text) {
  TextCuts cuts;
  ForEachToken(
      text,
      [&](std::string_view word) {
        ++cuts.tokens;
        if (cuts.tokens <= kMaxWords && cuts.long_word.empty() &&
            word.size() > static_cast<size_t>(kMaxWordLength)) {
          cuts.long_word = word;
        }
      },
      [&](char) { ++cuts.tokens; });
  return cuts;
}

// Counts what a good line loses, and names it while few lines have.
void CountLosses(int64_t number, const ReadText (&texts)[3],
                 ImportLosses& losses) {
  static constexpr const char* kRoles[] = {"input", "response", "alternate"};
  std::vector<std::string> dropped;
  std::vector<std::string> cuts;
  bool long_sentence = false;
  bool long_word = false;
  for (size_t i = 0; i < 3; ++i) {
    const ReadText& read = texts[i];
    dropped.insert(dropped.end(), read.dropped.begin(), read.dropped.end());
    const TextCuts cut = CutsOf(read.text);
    const std::string role = kRoles[i];
    if (cut.tokens > kMaxWords) {
      long_sentence = true;
      cuts.push_back("the " + role + " has " + std::to_string(cut.tokens) +
                     " words, only the first " + std::to_string(kMaxWords) +
                     " are kept");
    }
    if (!cut.long_word.empty()) {
      long_word = true;
      cuts.push_back("the " + role + "'s word '" +
                     CutForMessage(cut.long_word) + "' keeps its first " +
                     std::to_string(kMaxWordLength) + " letters");
    }
  }
  if (dropped.empty() && cuts.empty()) return;
  ++losses.lines;
  losses.dropped_text += dropped.empty() ? 0 : 1;
  losses.long_sentences += long_sentence ? 1 : 0;
  losses.long_words += long_word ? 1 : 0;
  if (losses.first.size() >= kLossesNamed) return;
  std::string what = dropped.empty() ? "" : DroppedNotice(dropped);
  for (const std::string& cut : cuts) {
    what += (what.empty() ? "" : "; ") + cut;
  }
  losses.first.push_back({number, std::move(what)});
}

// Returns why `line` cannot be imported, or nothing when it can; then `out`
// holds its fields, and `losses` counts what a good line loses. A line is
// judged as "Add To History" would judge it, without touching the brain.
std::string JudgeLine(int64_t number, std::string_view line,
                      TextReading reading, TokenProbe& probe, HistoryLine* out,
                      ImportLosses& losses) {
  std::string reason;
  if (!ParseHistoryLine(line, out, &reason)) return reason;
  const ReadText texts[3] = {ReadField(out->input, reading),
                             ReadField(out->response, reading),
                             ReadField(out->alternate, reading)};
  if (probe.Tokens(texts[0].text).empty()) {
    return NoWord("input", out->input, texts[0]);
  }
  if (probe.Tokens(texts[1].text).empty()) {
    return NoWord("response", out->response, texts[1]);
  }
  CountLosses(number, texts, losses);
  return {};
}

// Tokenises texts with the brain and remembers the new words a full
// dictionary dropped.
class DroppedWordTracker {
 public:
  explicit DroppedWordTracker(Brain& brain) : brain_(brain) {}

  Sentence Tokenise(const std::string& text) {
    const Sentence sentence = brain_.TextToSentence(text);
    if (brain_.word_count() >= kMaxDictionaryWords) {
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
  Brain& brain_;
  TokenProbe probe_;
  std::set<std::string> seen_;
  std::vector<std::string> dropped_;
};

// Records between two progress reports.
constexpr size_t kProgressStep = 256;

// The buffer for reading an import file.
constexpr size_t kReadBufferSize = 1 << 16;

std::string StopReason(const ImportHooks& hooks) {
  return hooks.stop_reason ? hooks.stop_reason() : std::string();
}

// Calls `take` with each line of `in` without its line break, numbered
// from 1; `where` names the input in a read error. Asks `hooks` before
// each line, and returns the first reason to stop, having read no further.
template <typename Take>
std::string ReadLines(std::FILE* in, const std::string& where,
                      const ImportHooks& hooks, Take take) {
  // getline's buffer, which it grows to the longest line.
  struct LineBuffer {
    char* data = nullptr;
    size_t capacity = 0;
    ~LineBuffer() { std::free(data); }
  } buffer;
  // The start of a line whose read a signal cut short.
  std::string started;
  int64_t number = 0;
  while (true) {
    if (std::string reason = StopReason(hooks); !reason.empty()) {
      return reason;
    }
    errno = 0;
    const ssize_t got = ::getline(&buffer.data, &buffer.capacity, in);
    if (std::ferror(in) && errno == EINTR) {
      // A signal came while a pipe was waited on. The read goes on unless
      // the signal asked to stop, and what it gave is the line's start.
      std::clearerr(in);
      if (got > 0) started.append(buffer.data, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && started.empty()) break;
    std::string_view line(buffer.data, got < 0 ? 0 : static_cast<size_t>(got));
    if (!started.empty()) {
      started.append(line);
      line = started;
    }
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    take(++number, line);
    started.clear();
    if (got < 0) break;
  }
  if (std::ferror(in)) {
    const int error = errno;
    throw IoError(where + ": cannot read: " + std::strerror(error), error);
  }
  return {};
}

// The fields of a line CheckImportFile kept, which parse as they did then.
HistoryLine HeldFields(int64_t number, const std::string& line) {
  HistoryLine fields;
  std::string reason;
  if (!ParseHistoryLine(line, &fields, &reason)) {
    throw IoError("cannot read the held lines back: line " +
                  std::to_string(number) + " changed");
  }
  return fields;
}

}  // namespace

ImportCheck CheckImportFile(const std::string& path, const std::string& name,
                            const ImportHooks& hooks, TextReading reading) {
  ImportCheck check;
  std::FILE* in = stdin;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(nullptr,
                                                          &std::fclose);
  if (path != "-") {
    // Opening a FIFO waits for its writer, and a signal ends the wait.
    for (;;) {
      file.reset(std::fopen(path.c_str(), "rb"));
      if (file) break;
      const int error = errno;
      if (error != EINTR) {
        throw IoError(path + ": cannot open: " + std::strerror(error), error);
      }
      check.stopped = StopReason(hooks);
      if (!check.stopped.empty()) return check;
    }
    // Fewer, larger reads for a large file.
    std::setvbuf(file.get(), nullptr, _IOFBF, kReadBufferSize);
    in = file.get();
  }
  check.reading = reading;
  TokenProbe probe;
  HistoryLine fields;
  check.stopped = ReadLines(
      in, path == "-" ? name : path, hooks,
      [&](int64_t number, std::string_view line) {
        if (IsSkippedLine(line)) return;
        const std::string reason =
            JudgeLine(number, line, reading, probe, &fields, check.losses);
        if (reason.empty()) {
          check.lines.Add(number, line);
        } else {
          check.errors.Add(number,
                           name + ":" + std::to_string(number) + ": " + reason);
        }
      });
  return check;
}

TokenisedImport TokeniseImportLines(Brain& brain, ImportCheck& check,
                                    const std::string& name,
                                    const ImportHooks& hooks) {
  TokenisedImport result;
  const int words_before = brain.word_count();
  DroppedWordTracker tracker(brain);
  int64_t number = 0;
  std::string line;
  check.lines.Rewind();
  while (check.lines.Next(&number, &line)) {
    if (std::string reason = StopReason(hooks); !reason.empty()) {
      result.stopped = std::move(reason);
      break;
    }
    const HistoryLine fields =
        ReadFields(HeldFields(number, line), check.reading);
    HistoryRecord rec;
    rec.input = tracker.Tokenise(fields.input);
    rec.response = tracker.Tokenise(fields.response);
    rec.alternate = tracker.Tokenise(fields.alternate);
    if (!IsAddable(rec)) {
      result.errors.Add(number,
                        name + ":" + std::to_string(number) + ": the " +
                            (rec.input.count == 0 ? "input" : "response") +
                            " lost every word to the full dictionary (" +
                            kAddRefusal + ")");
    }
    ++result.records;
  }
  result.new_words = brain.word_count() - words_before;
  result.dropped_words = std::move(tracker.dropped());
  return result;
}

std::string ReadImportedRecords(
    Brain& brain, ImportCheck& check, const ImportHooks& hooks,
    const std::function<void(int64_t line, const HistoryRecord& rec)>& each) {
  int64_t number = 0;
  std::string line;
  check.lines.Rewind();
  while (check.lines.Next(&number, &line)) {
    if (std::string reason = StopReason(hooks); !reason.empty()) return reason;
    const HistoryLine fields =
        ReadFields(HeldFields(number, line), check.reading);
    each(number,
         brain.MakeHistoryRecord(fields.input, fields.response,
                                 fields.alternate, fields.rating, fields.id));
  }
  return {};
}

std::string DescribeLosses(const ImportLosses& losses) {
  auto lines = [](int64_t count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
  };
  std::string text = lines(losses.lines) +
                     (losses.lines == 1 ? " is" : " are") +
                     " not read in full:";
  const struct {
    int64_t count;
    std::string what;
  } parts[] = {
      {losses.dropped_text, "text that cannot be read"},
      {losses.long_sentences,
       "a sentence of more than " + std::to_string(kMaxWords) + " words"},
      {losses.long_words,
       "a word of more than " + std::to_string(kMaxWordLength) + " letters"},
  };
  const char* separator = " ";
  for (const auto& part : parts) {
    if (part.count == 0) continue;
    text += separator + std::to_string(part.count) + " with " + part.what;
    separator = ", ";
  }
  return text;
}

std::string ListSomeWords(const std::vector<std::string>& words) {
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

AppendOutcome AppendImportedRecords(Brain& brain, ImportCheck& check,
                                    const ImportHooks& hooks) {
  // From here on the import is all or nothing: a stop or a failed write
  // puts both files back as they were.
  ImportUndo undo(brain);
  AppendOutcome outcome;
  auto give_up = [&](std::string reason, bool stopped) {
    outcome.reason = std::move(reason);
    outcome.stopped = stopped;
    outcome.undo_problems = undo.Undo();
    return outcome;
  };
  auto stop_reason = [&hooks] { return StopReason(hooks); };
  const size_t total = check.lines.size();
  try {
    // One save for all the new words, rather than one inside each append.
    brain.WriteDictionary();
    int64_t number = 0;
    std::string line;
    size_t done = 0;
    check.lines.Rewind();
    while (check.lines.Next(&number, &line)) {
      if (std::string reason = stop_reason(); !reason.empty()) {
        return give_up(std::move(reason), true);
      }
      // Every word is known or turned away by now, so this adds none.
      const HistoryLine fields =
          ReadFields(HeldFields(number, line), check.reading);
      const HistoryRecord rec =
          brain.MakeHistoryRecord(fields.input, fields.response,
                                  fields.alternate, fields.rating, fields.id);
      const AddOutcome added =
          brain.TryAddHistory(rec, Brain::Durability::kBatch);
      if (!added.added()) return give_up(added.reason, false);
      ++done;
      if (hooks.progress && done % kProgressStep == 0) {
        hooks.progress(done, total);
      }
    }
    // Once for the whole import, before it is reported done.
    brain.SyncHistory();
  } catch (const IoError& error) {
    return give_up(error.what(), false);
  }
  if (std::string reason = stop_reason(); !reason.empty()) {
    return give_up(std::move(reason), true);
  }
  if (hooks.progress) hooks.progress(total, total);
  outcome.imported = true;
  return outcome;
}

namespace {

ImportResult Refused(ImportStatus status, std::string reason) {
  ImportResult result;
  result.status = status;
  result.reason = std::move(reason);
  return result;
}

// Steps 2 and 3 on `brain`, for ImportHistory.
ImportResult TokeniseAndAppend(Brain& brain, ImportCheck& check,
                               const ImportRequest& request) {
  ImportResult result;
  // Saved first, so that putting the dictionary back after a refusal
  // (LoadDictionary) loses none of the words typed before.
  if (brain.dictionary_changed()) brain.SaveDictionary();
  TokenisedImport tokenised;
  try {
    tokenised = TokeniseImportLines(brain, check, request.name, request.hooks);
  } catch (const IoError& error) {
    brain.LoadDictionary();  // the lines' words are not kept
    return Refused(ImportStatus::kUnreadable, error.what());
  }
  if (!tokenised.stopped.empty()) {
    brain.LoadDictionary();  // the words of the lines so far are not kept
    return Refused(ImportStatus::kStopped, std::move(tokenised.stopped));
  }
  result.records = tokenised.records;
  result.new_words = tokenised.new_words;
  result.dropped_words = std::move(tokenised.dropped_words);
  if (!tokenised.errors.empty()) {
    brain.LoadDictionary();  // the refused lines' words are not kept
    result.status = ImportStatus::kBadLines;
    result.errors = std::move(tokenised.errors);
    return result;
  }
  const ImportHooks hooks = request.append_hooks
                                ? request.append_hooks(tokenised.records)
                                : request.hooks;
  AppendOutcome outcome;
  try {
    outcome = AppendImportedRecords(brain, check, hooks);
  } catch (const IoError& error) {
    // Nothing was written: the files could not be read first.
    brain.LoadDictionary();
    result.status = ImportStatus::kUnreadable;
    result.reason = error.what();
    return result;
  }
  if (!outcome.imported) {
    brain.LoadDictionary();  // the files are back as they were
    result.status =
        outcome.stopped ? ImportStatus::kStopped : ImportStatus::kWriteFailed;
    result.reason = std::move(outcome.reason);
    result.undo_problems = std::move(outcome.undo_problems);
  }
  return result;
}

}  // namespace

ImportResult ImportHistory(const ImportRequest& request,
                           const std::function<Brain&()>& open_brain) {
  ImportCheck check;
  try {
    check = CheckImportFile(request.path, request.name, request.hooks,
                            request.reading);
  } catch (const IoError& error) {
    return Refused(ImportStatus::kUnreadable, error.what());
  }
  if (!check.stopped.empty()) {
    return Refused(ImportStatus::kStopped, std::move(check.stopped));
  }
  // A stop asked for while the last line was judged.
  if (std::string reason = StopReason(request.hooks); !reason.empty()) {
    return Refused(ImportStatus::kStopped, std::move(reason));
  }
  if (!check.errors.empty()) {
    ImportResult result;
    result.status = ImportStatus::kBadLines;
    result.errors = std::move(check.errors);
    result.losses = std::move(check.losses);
    return result;
  }
  if (request.strict && !check.losses.empty()) {
    const ImportLoss& first = check.losses.first.front();
    ImportResult result =
        Refused(ImportStatus::kNotReadInFull,
                "line " + std::to_string(first.line) +
                    " is not read in full (" + first.what + ")");
    result.losses = std::move(check.losses);
    return result;
  }
  ImportResult result = TokeniseAndAppend(open_brain(), check, request);
  result.losses = std::move(check.losses);
  return result;
}

}  // namespace orvanel
