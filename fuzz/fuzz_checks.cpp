#include "fuzz_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "brain.h"
#include "files/data_directory_lock.h"
#include "files/file_calls.h"
#include "files/record_file.h"
#include "fuzz_input.h"
#include "history/history_add.h"
#include "memory_files.h"
#include "records/dictionary.h"
#include "records/records.h"
#include "text/typed_text.h"
#include "util/coding.h"
#include "util/errors.h"
#include "util/random.h"

namespace orvanel::fuzz {

namespace {

namespace fs = std::filesystem;

// Raises FuzzFinding naming `property` when it does not hold. The checks
// test thousands of properties an input, so a message that needs building
// is passed as a function and built only for a finding.
void Require(bool holds, const char* property) {
  if (!holds) throw FuzzFinding(property);
}
template <std::invocable Describe>
void Require(bool holds, Describe describe) {
  if (!holds) throw FuzzFinding(describe());
}

// Runs one brain operation. The brain's own errors are what damaged files
// may legitimately cause; they are absorbed. Returns true when the
// operation completed.
template <typename Operation>
bool Attempt(Operation operation) {
  try {
    operation();
    return true;
  } catch (const RangeError&) {
  } catch (const OverflowError&) {
  } catch (const IoError&) {
  }
  return false;
}

std::string PathIn(const std::string& directory, const char* name) {
  return directory + "/" + name;
}

[[noreturn]] void FailOn(const std::string& path, const char* operation) {
  throw std::runtime_error(path + ": cannot " + operation + ": " +
                           std::strerror(errno));
}

// The harness reaches the files through the same calls as the brain
// (file_calls.h): the real ones when the reliability tests replay inputs
// in a directory, the fuzz targets' files in memory when they fuzz.
void WriteFile(const std::string& path, const uint8_t* bytes, size_t size) {
  FileCalls& files = Files();
  const int fd =
      files.Open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) FailOn(path, "create");
  for (size_t done = 0; done < size;) {
    const ssize_t n =
        files.PWrite(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      files.Close(fd);
      FailOn(path, "write");
    }
    done += static_cast<size_t>(n);
  }
  if (files.Close(fd) != 0) FailOn(path, "close");
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  WriteFile(path, bytes.data(), bytes.size());
}

// Reads the file's bytes into `bytes`, reusing its room; empty when the
// file is missing.
void ReadFile(const std::string& path, Bytes& bytes) {
  FileCalls& files = Files();
  bytes.clear();
  const int fd = files.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT) return;
    FailOn(path, "open");
  }
  struct stat info;
  if (files.FStat(fd, &info) != 0) {
    files.Close(fd);
    FailOn(path, "stat");
  }
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = files.PRead(fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      files.Close(fd);
      FailOn(path, "read");
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  files.Close(fd);
  bytes.resize(done);
}

// The file's bytes; empty when it is missing.
Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  ReadFile(path, bytes);
  return bytes;
}

void RemoveFile(const std::string& path) {
  if (Files().Unlink(path.c_str()) != 0 && errno != ENOENT) {
    FailOn(path, "remove");
  }
}

// True when `path` names a regular file (following links).
bool IsRegularFile(const std::string& path) {
  struct stat info;
  return Files().Stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True when `path` names anything (following links).
bool Exists(const std::string& path) {
  struct stat info;
  return Files().Stat(path.c_str(), &info) == 0;
}

// ---- Dictionaries to tokenise on ----

constexpr std::string_view kFewWords =
    "hello , world ! what's up ? price : 3 . 50 my colour is red blue green "
    "i like you me am are nice hi there go away friend";

// A brain with no theorizers, for the checks that use only the dictionary,
// the tokenizer and the renderer. It touches a file of `directory` only
// when asked to load or save.
Brain::TheorizerList NoTheorizers(Brain&) { return {}; }
std::unique_ptr<Brain> BareBrain(std::string directory = "") {
  return std::make_unique<Brain>(std::move(directory), NoTheorizers);
}

// A brain made anew in storage that outlives it, and gone when the scope
// ends. The workspace keeps the storage, so that the new brain's 105 KB
// dictionary image lands in memory already mapped rather than in fresh
// pages, whose faults cost more than a small session; the brain itself
// starts as any new one does.
class ScopedBrain {
 public:
  template <typename... Args>
  explicit ScopedBrain(std::optional<Brain>& storage, Args&&... args)
      : storage_(storage) {
    storage_.emplace(std::forward<Args>(args)...);
  }
  ~ScopedBrain() { storage_.reset(); }
  ScopedBrain(const ScopedBrain&) = delete;
  ScopedBrain& operator=(const ScopedBrain&) = delete;

  Brain& operator*() const { return *storage_; }
  Brain* operator->() const { return &*storage_; }

 private:
  std::optional<Brain>& storage_;
};

Bytes ImageOf(const Brain& brain) {
  Bytes image(kDictionaryFileSize);
  brain.dictionary_image().Encode(image.data());
  return image;
}

const Bytes& FewWordsDictionary() {
  static const Bytes image = [] {
    const auto brain = BareBrain();
    brain->TextToSentence(kFewWords);
    return ImageOf(*brain);
  }();
  return image;
}

// Ten words short of full, so that a text can fill it and meet the limit.
const Bytes& NearlyFullDictionary() {
  static const Bytes image = [] {
    const auto brain = BareBrain();
    brain->TextToSentence(kFewWords);
    for (int n = 0; brain->word_count() < kMaxDictionaryWords - 10; ++n) {
      brain->TextToSentence("w" + std::to_string(n));
    }
    return ImageOf(*brain);
  }();
  return image;
}

// ---- The tokenizer's rules, written out plainly as an oracle ----

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '\'';
}

bool IsPunctuation(char c) {
  return std::string_view("!,.:;?").find(c) != std::string_view::npos;
}

// The tokens of `text`: lower-cased, cut to 20 characters, at most 30.
std::vector<std::string> ExpectedTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string word;
  auto end_word = [&] {
    if (!word.empty()) tokens.push_back(word.substr(0, kMaxWordLength));
    word.clear();
  };
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (IsWordChar(c)) {
      word += c;
      continue;
    }
    end_word();
    if (IsPunctuation(c)) tokens.emplace_back(1, c);
  }
  end_word();
  if (tokens.size() > kMaxWords) tokens.resize(kMaxWords);
  return tokens;
}

bool IsTokenizerWord(std::string_view word) {
  if (word.empty() || word.size() > kMaxWordLength) return false;
  if (word.size() == 1 && IsPunctuation(word[0])) return true;
  return std::all_of(word.begin(), word.end(), IsWordChar);
}

// ---- Whole-brain helpers ----

// An entry has no padding, so its bytes are its fields: the 5,000 entries
// compare in one memcmp.
static_assert(std::has_unique_object_representations_v<WordEntry>);
bool SameDictionary(const DictionaryImage& a, const DictionaryImage& b) {
  return a.word_count == b.word_count &&
         std::memcmp(a.words.data(), b.words.data(), sizeof a.words) == 0;
}

const DictionaryImage& EmptyDictionary() {
  static const DictionaryImage empty;
  return empty;
}

// True when every sentence of the history's whole records that mining
// reads (inputs and alternates) is well formed: at most 30 words, every
// id above 0. Only then do mined rules keep their variable numbering.
bool HistoryIsWellFormed(const Bytes& history) {
  for (size_t at = 0; at + kHistoryRecordSize <= history.size();
       at += kHistoryRecordSize) {
    for (const size_t field :
         {history_layout::kInput, history_layout::kAlternate}) {
      const Sentence s = DecodeSentence(history.data() + at + field);
      if (s.count > kMaxWords) return false;
      for (int i = 1; i <= s.count; ++i) {
        if (s.Word(i) <= 0) return false;
      }
    }
  }
  return true;
}

// A mined rule numbers each variable by its position, and every template
// reference names a variable of the pattern.
void RequireMinedRuleShape(const RuleRecord& rule, size_t index) {
  auto where = [index](const char* property) {
    return [index, property] {
      return "mined rule " + std::to_string(index) + ": " + property;
    };
  };
  Require(rule.pattern.count <= kMaxWords &&
              rule.response_template.count <= kMaxWords,
          where("at most 30 words"));
  for (int k = 1; k <= rule.pattern.count; ++k) {
    const int16_t id = rule.pattern.Word(k);
    Require(id > 0 || id == -k, where("pattern variable numbered by position"));
  }
  for (int q = 1; q <= rule.response_template.count; ++q) {
    const int16_t id = rule.response_template.Word(q);
    if (id > 0) continue;
    const int k = -id;
    Require(k >= 1 && k <= rule.pattern.count && rule.pattern.Word(k) == -k,
            where("template reference names a pattern variable"));
  }
}

void RequireResponseShape(const Brain& brain, int64_t most_rules) {
  if (brain.surety() == kNoSurety) {
    Require(brain.response() == Sentence{} && brain.response_id() == 0,
            "no answer means an empty response with ID 0");
    return;
  }
  const int32_t id = brain.response_id();
  Require(id == 100 || id == 200 || id == 300 ||
              (id >= 4000 && id < 4000 + most_rules),
          [id] {
            return "ResponseID " + std::to_string(id) +
                   " names a theorizer or a rule";
          });
}

int64_t WholeRules(const std::string& path) {
  struct stat info;
  if (Files().Stat(path.c_str(), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_size) /
         static_cast<int64_t>(kRuleRecordSize);
}

// Think, twice. The first may stop on a damaged record; whatever it does,
// the history stays as it was and every stored rule keeps its pattern and
// template. Once a Think has completed, a second one appends nothing and
// recomputes the same strengths. Where files cannot be written
// (`files_writable` false) Think may fail on its first write, and leaves a
// missing rules file missing.
void CheckThink(Brain& brain, const std::string& directory, bool files_writable,
                int64_t& most_rules) {
  const std::string rules_path = PathIn(directory, "orvanel.ars");
  const std::string history_path = PathIn(directory, "orvanel.hst");
  const Bytes rules_before = ReadFile(rules_path);
  const Bytes history = ReadFile(history_path);
  const int32_t records = brain.HistoryCount();

  const bool completed = Attempt([&] { brain.Think(); });

  Require(!files_writable || IsRegularFile(rules_path),
          "Think leaves a rules file");
  Require(ReadFile(history_path) == history,
          "Think leaves the history as it was");
  const Bytes rules = ReadFile(rules_path);
  const size_t kept = rules_before.size() / kRuleRecordSize;
  Require(rules.size() >= rules_before.size(), "the rules file never shrinks");
  Require(rules.size() == rules_before.size() ||
              rules.size() % kRuleRecordSize == 0,
          "rules are appended as whole records");
  for (size_t r = 0; r < kept; ++r) {
    Require(
        std::equal(rules.begin() + r * kRuleRecordSize,
                   rules.begin() + r * kRuleRecordSize + rule_layout::kStrength,
                   rules_before.begin() + r * kRuleRecordSize),
        [r] {
          return "Think keeps the pattern and template of stored rule " +
                 std::to_string(r);
        });
  }
  most_rules = std::max<int64_t>(
      most_rules, static_cast<int64_t>(rules.size() / kRuleRecordSize));
  if (!completed) return;

  const bool well_formed = HistoryIsWellFormed(history);
  for (size_t r = 0; r * kRuleRecordSize + kRuleRecordSize <= rules.size();
       ++r) {
    const RuleRecord rule =
        DecodeRuleRecord(rules.data() + r * kRuleRecordSize);
    Require(rule.strength >= -2LL * records && rule.strength <= 2LL * records,
            [r] {
              return "rule " + std::to_string(r) +
                     " strength lies within twice the history";
            });
    if (r >= kept && well_formed) RequireMinedRuleShape(rule, r);
  }
  Require(Attempt([&] { brain.Think(); }),
          "a second Think completes as the first did");
  Require(ReadFile(rules_path) == rules,
          "a second Think on the same history changes no rule");
}

const char* StatusName(AddStatus status) {
  switch (status) {
    case AddStatus::kAdded:
      return "added";
    case AddStatus::kNotAddable:
      return "not addable";
    case AddStatus::kHistoryNotOpen:
      return "history not open";
    case AddStatus::kDictionaryNotSaved:
      return "dictionary not saved";
    case AddStatus::kWriteFailed:
      return "write failed";
  }
  return "unknown";
}

// TryAddHistory adds exactly one record after the whole ones, overwriting
// a trailing partial record, and saves new words first. Or it refuses, and
// then the history is as it was: when the history is not open; when new
// words cannot be saved, because the dictionary file is missing beside a
// history (what DictionaryProblem() names) or the files are read-only,
// and then no dictionary is written either; and when the record cannot be
// written, because the history was opened read-only or the files are.
// Returns true when the append saved the dictionary, which rewrites
// "orvanel.dic".
bool CheckAppend(Brain& brain, const std::string& directory,
                 const Sentence& typed, uint8_t rating, bool files_read_only,
                 bool history_read_only, std::optional<Brain>& reload_storage) {
  const std::string history_path = PathIn(directory, "orvanel.hst");
  const std::string dictionary_path = PathIn(directory, "orvanel.dic");
  const Bytes before = ReadFile(history_path);
  const int32_t count = brain.HistoryCount();
  const bool new_words = brain.dictionary_changed();
  const bool dictionary_existed = Exists(dictionary_path);
  AddStatus expected = AddStatus::kAdded;
  if (!brain.history_open()) {
    expected = AddStatus::kHistoryNotOpen;
  } else if (new_words &&
             (!brain.dictionary_problem().empty() || files_read_only)) {
    expected = AddStatus::kDictionaryNotSaved;
  } else if (files_read_only || history_read_only) {
    expected = AddStatus::kWriteFailed;
  }

  HistoryRecord rec;
  rec.input = typed;
  rec.response = brain.response();
  rec.response_id = brain.response_id();
  rec.rating = rating;
  rec.alternate = typed;
  const AddOutcome outcome = brain.TryAddHistory(rec);
  const bool saved = new_words && !brain.dictionary_changed();

  Require(outcome.status == expected, [&] {
    return std::string("the append reports '") + StatusName(outcome.status) +
           "', expected '" + StatusName(expected) + "'";
  });
  if (saved) {
    const ScopedBrain reloaded(reload_storage, directory, NoTheorizers);
    Require(reloaded->LoadDictionary() &&
                SameDictionary(reloaded->dictionary_image(),
                               brain.dictionary_image()),
            "the saved dictionary holds every word of the appended record");
  }
  if (expected != AddStatus::kAdded) {
    Require(brain.HistoryCount() == count && ReadFile(history_path) == before,
            "a refused append leaves the history as it was");
    if (expected == AddStatus::kDictionaryNotSaved) {
      Require(brain.dictionary_changed() &&
                  Exists(dictionary_path) == dictionary_existed,
              "a refused save keeps the words unsaved and writes no "
              "dictionary");
    }
    return saved;
  }
  Require(outcome.added() && outcome.index == count,
          "an append reports the record added at the end");
  Require(brain.HistoryCount() == count + 1, "an append adds one record");
  Require(brain.ReadHistory(count) == rec,
          "the appended record reads back whole");
  const Bytes after = ReadFile(history_path);
  const size_t kept = static_cast<size_t>(count) * kHistoryRecordSize;
  Require(after.size() == kept + kHistoryRecordSize &&
              std::equal(before.begin(),
                         before.begin() + static_cast<std::ptrdiff_t>(kept),
                         after.begin()),
          "an append keeps every earlier record");
  Require(!new_words || saved, "an append saves new words first");
  return saved;
}

// ---- Read-only files and the data directory's lock ----

// Makes the files read-only while it lives, through the brain's I/O fault
// hook, since the checks may run as root, for whom permission bits stop
// nothing: writes, flushes and renames fail, and so does opening a file
// that does not exist, which could only create it. Reading stays possible.
// The hook is the process's only one: one scope at a time.
class ScopedReadOnlyFiles {
 public:
  ScopedReadOnlyFiles() {
    SetIoFaultHook([](const std::string& path, const std::string& operation) {
      if (operation == "write" || operation == "sync" ||
          operation == "rename") {
        return true;
      }
      return operation == "open" && Files().Access(path.c_str(), F_OK) != 0;
    });
  }
  ~ScopedReadOnlyFiles() { SetIoFaultHook({}); }
  ScopedReadOnlyFiles(const ScopedReadOnlyFiles&) = delete;
  ScopedReadOnlyFiles& operator=(const ScopedReadOnlyFiles&) = delete;
};

// Whether a file exists and what it holds.
struct FileState {
  bool exists = false;
  Bytes bytes;
  friend bool operator==(const FileState&, const FileState&) = default;
};

// The states of every file the brain could write or create in a directory
// (temporary files aside: a read-only directory refuses their creation
// before anything else).
constexpr const char* kBrainFileNames[] = {
    "orvanel.dic", "orvanel.hst", "orvanel.ars", "orvanel.dic.damaged"};
using BrainFileStates = std::array<FileState, std::size(kBrainFileNames)>;

// Reads the states of the brain's files in `directory` into `files`,
// reusing their buffers.
void ReadBrainFiles(const std::string& directory, BrainFileStates& files) {
  for (size_t n = 0; n < files.size(); ++n) {
    const std::string path = PathIn(directory, kBrainFileNames[n]);
    struct stat info;
    files[n].exists = Files().LStat(path.c_str(), &info) == 0;
    ReadFile(path, files[n].bytes);
  }
}

// How DataDirectoryLock names a holder of this process: its program as the
// kernel names it (/proc/self/comm, only the letters, digits and "._-"),
// and its pid.
std::string ExpectedHolder() {
  std::string name;
  const int fd = ::open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buffer[64];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-') {
        name += c;
      }
    }
  }
  if (name.empty()) name = "a process";
  return name + " (pid " + std::to_string(::getpid()) + ")";
}

// Takes the lock of `directory` as another program would and checks what a
// second taker finds: the lock busy and its holder named.
DataDirectoryLock HoldLockAsAnother(const std::string& directory) {
  DataDirectoryLock holder = DataDirectoryLock::TryAcquire(directory);
  Require(holder.held(), "a free lock is taken");
  const DataDirectoryLock second = DataDirectoryLock::TryAcquire(directory);
  Require(second.state() == DataDirectoryLock::State::kBusy,
          "a held lock is busy for a second taker");
  const std::string expected = ExpectedHolder();
  Require(second.holder() == expected, [&] {
    return "the busy lock names '" + second.holder() + "', expected '" +
           expected + "'";
  });
  Require(second.BusyMessage() ==
              "the data in " + holder.directory() + " is in use by " + expected,
          "the busy message names the directory and the holder");
  return holder;
}

// Releases the lock another holder had, and checks that it is free again.
void CheckLockReleased(DataDirectoryLock& holder,
                       const std::string& directory) {
  holder.Release();
  Require(!holder.held() && holder.holder().empty(),
          "a released lock is held no more");
  DataDirectoryLock next = DataDirectoryLock::TryAcquire(directory);
  Require(next.held(), "a released lock can be taken again");
  next.Release();
}

// ---- What a workspace keeps ----

// A bare brain of the workspace's directory, made on first use, for the
// checks that only load and save the dictionary. LoadDictionary replaces
// every part of a bare brain's state (the words, WordList, the changed
// flag, the problem), so a kept brain loads as a new one would, and an
// input pays for no new 105 KB dictionary image and word list.
Brain& KeptBareBrain(std::unique_ptr<Brain>& slot,
                     const std::string& directory) {
  if (!slot) slot = BareBrain(directory);
  return *slot;
}

// A brain holding one of the tokenizer's dictionaries, loaded from the
// dictionary file in a directory of its own.
struct TokenizerBrain {
  const char* subdirectory;
  const Bytes& (*image)();
  std::unique_ptr<Brain> brain;
  int loaded_words = 0;  // WordCount right after the load
};

}  // namespace

struct CheckWorkspace::Kept {
  Kept() { dictionary_section.reserve(0xFFFF); }

  TokenizerBrain few_words{"few-words", FewWordsDictionary, nullptr};
  TokenizerBrain nearly_full{"nearly-full", NearlyFullDictionary, nullptr};

  // CheckDictionaryLoad: a bare brain of the workspace's directory
  // (KeptBareBrain) that loads the input's dictionary and then what a save
  // wrote of it, emptied before an input ends, and the dictionary saved.
  std::unique_ptr<Brain> loader;
  DictionaryImage saved_dictionary;

  // CheckBrainFiles: storage for the brain of a session and the one that
  // loads back what it saved, both made anew for each input (ScopedBrain).
  std::optional<Brain> session_brain;
  std::optional<Brain> reload_brain;

  // The dictionary file an input describes (FillDictionary), and the
  // states of the brain's files before and after a session on read-only
  // files (CheckBrainFiles): buffers whose room is reused.
  Bytes dictionary_file;
  BrainFileStates files_before;
  BrainFileStates files_after;

  // CheckBrainFiles: while `dictionary_known`, "orvanel.dic" holds
  // FillDictionary(dictionary_fill, dictionary_section) as an earlier input
  // had it written, and no brain has written the file since. Its capacity
  // is reserved, so keeping a section allocates nothing.
  bool dictionary_known = false;
  DictionaryFill dictionary_fill = DictionaryFill::kAsIs;
  Bytes dictionary_section;
};

CheckWorkspace::CheckWorkspace(std::string directory)
    : directory_(std::move(directory)), kept_(std::make_unique<Kept>()) {}

CheckWorkspace::~CheckWorkspace() = default;

namespace {

// The brain of `slot` with its dictionary exactly as loaded, made on first
// use. The tokenizer only ever adds words, so a count that differs from the
// loaded one is the only way the dictionary can have changed; then it is
// loaded again.
Brain& AsLoaded(TokenizerBrain& slot, const std::string& workspace) {
  if (!slot.brain) {
    const std::string directory = PathIn(workspace, slot.subdirectory);
    fs::create_directory(directory);
    WriteFile(PathIn(directory, "orvanel.dic"), slot.image());
    slot.brain = BareBrain(directory);
  } else if (slot.brain->word_count() == slot.loaded_words &&
             !slot.brain->dictionary_changed()) {
    return *slot.brain;
  }
  Require(slot.brain->LoadDictionary(),
          "a dictionary the tokenizer made loads");
  slot.loaded_words = slot.brain->word_count();
  return *slot.brain;
}

// Makes the workspace hold the files `input` describes, and nothing else
// the brain reads. The dictionary file, the largest, is written only when
// it is not there already.
void PutBrainFiles(CheckWorkspace& workspace, const BrainInput& input) {
  const std::string& directory = workspace.directory();
  CheckWorkspace::Kept& kept = workspace.kept();
  const std::string dictionary_path = PathIn(directory, "orvanel.dic");
  RemoveFile(dictionary_path + ".damaged");
  RemoveFile(dictionary_path + ".tmp");
  if (input.has(BrainInput::kNoDictionary)) {
    RemoveFile(dictionary_path);
    kept.dictionary_known = false;
  } else if (!kept.dictionary_known ||
             kept.dictionary_fill != input.dictionary_fill ||
             kept.dictionary_section != input.dictionary) {
    kept.dictionary_known = false;
    FillDictionary(input.dictionary_fill, input.dictionary,
                   kept.dictionary_file);
    WriteFile(dictionary_path, kept.dictionary_file);
    kept.dictionary_fill = input.dictionary_fill;
    kept.dictionary_section.assign(input.dictionary.begin(),
                                   input.dictionary.end());
    kept.dictionary_known = true;
  }
  const std::string history_path = PathIn(directory, "orvanel.hst");
  if (input.has(BrainInput::kNoHistory)) {
    RemoveFile(history_path);
  } else {
    WriteFile(history_path, input.history);
  }
  const std::string rules_path = PathIn(directory, "orvanel.ars");
  if (input.has(BrainInput::kNoRules)) {
    RemoveFile(rules_path);
  } else {
    WriteFile(rules_path, input.rules);
  }
}

}  // namespace

void CheckDictionaryLoad(CheckWorkspace& workspace,
                         std::span<const uint8_t> data) {
  const std::string& directory = workspace.directory();
  CheckWorkspace::Kept& kept = workspace.kept();
  const DictionaryInput input = DecodeDictionaryInput(data);
  FillDictionary(input.fill, input.bytes, kept.dictionary_file);
  const Bytes& file = kept.dictionary_file;
  const std::string dictionary_path = PathIn(directory, "orvanel.dic");
  RemoveFile(dictionary_path + ".damaged");
  WriteFile(dictionary_path, file);

  const bool full_length = file.size() >= kDictionaryFileSize;
  const uint16_t stored_count = full_length ? DecodeUint16(file.data()) : 0;
  const bool should_load = full_length && stored_count <= kMaxDictionaryWords;

  Brain& brain = KeptBareBrain(kept.loader, directory);
  const bool loaded = brain.LoadDictionary();
  Require(loaded == should_load,
          "LoadDictionary accepts exactly the full files with a count of at "
          "most 5000");
  Require(brain.word_list().Count() == brain.word_count(),
          "WordList holds WordCount items");
  if (loaded) {
    Require(brain.word_count() == stored_count, "the stored count is loaded");
    // Every entry byte for byte, in one comparison: the words, their
    // lengths and the bytes after them, up to entry 5000.
    const auto& words = brain.dictionary_image().words;
    Require(std::memcmp(words.data(), file.data() + 2, sizeof words) == 0,
            "every entry is loaded as stored");
    for (int id = 1; id <= brain.word_count(); ++id) {
      const uint8_t* entry =
          file.data() + 2 + kWordEntrySize * static_cast<size_t>(id - 1);
      const std::string_view stored(reinterpret_cast<const char*>(entry + 1),
                                    std::min<size_t>(entry[0], kMaxWordLength));
      Require(brain.WordText(id) == stored, [id] {
        return "word " + std::to_string(id) + " is loaded as stored";
      });
      Require(brain.word_list()[id - 1] == stored,
              "WordList item id - 1 is word id");
    }
  } else {
    Require(SameDictionary(brain.dictionary_image(), EmptyDictionary()),
            "a failed load leaves the dictionary empty");
  }

  // The loaded words in use: tokenise, render every word, save, load back.
  const std::string text =
      "Hello, World! what's UP?? my colour is red, " +
      std::string(reinterpret_cast<const char*>(input.bytes.data()),
                  std::min<size_t>(input.bytes.size(), 64));
  const Sentence typed = brain.TextToSentence(text);
  Require(typed.count <= kMaxWords, "a sentence holds at most 30 words");
  brain.SentenceToText(typed);
  for (int first = 1; first <= brain.word_count(); first += kMaxWords) {
    Sentence words;
    for (int id = first; id < first + kMaxWords && id <= brain.word_count();
         ++id) {
      ++words.count;
      words.SetWord(words.count, static_cast<int16_t>(id));
    }
    brain.SentenceToText(words);
  }
  brain.SaveDictionary();
  Require(!brain.dictionary_changed(),
          "the save succeeds in a writable directory");
  Require(!Exists(dictionary_path + ".tmp"),
          "the save leaves no temporary file");
  // Loaded back into the same brain, which holds these words already, as
  // a window reloads its dictionary: the load keeps their lookup, and must
  // still give back exactly what was saved, every word found where it was.
  kept.saved_dictionary = brain.dictionary_image();
  Require(brain.LoadDictionary(), "a saved dictionary loads");
  Require(SameDictionary(brain.dictionary_image(), kept.saved_dictionary),
          "save and load give back the same dictionary");
  const int words = brain.word_count();
  Require(Brain::SameSentence(brain.TextToSentence(text), typed) &&
              brain.word_count() == words,
          "after a load the typed words are found where they were");

  // The brain emptied before the input ends, so that it frees the words
  // it loaded, as libFuzzer's leak detection expects: a load from a missing
  // file leaves the dictionary empty.
  RemoveFile(dictionary_path);
  Require(!brain.LoadDictionary() && brain.word_list().Count() == 0,
          "a load from a missing file leaves the dictionary empty");
}

namespace {

// Tokenises `text` on `brain` and checks the sentence.
Sentence CheckTokenizedText(Brain& brain, const std::string& text) {
  const int known = brain.word_count();
  const Sentence sentence = brain.TextToSentence(text);
  Require(sentence.count <= kMaxWords, "a sentence holds at most 30 words");
  Require(brain.word_count() <= kMaxDictionaryWords &&
              brain.word_list().Count() == brain.word_count(),
          "the dictionary stays within 5000 words and in step with WordList");
  for (int i = 1; i <= sentence.count; ++i) {
    const int id = sentence.Word(i);
    Require(id >= 1 && id <= brain.word_count(), "every id names a word");
  }
  for (int id = known + 1; id <= brain.word_count(); ++id) {
    Require(IsTokenizerWord(brain.WordText(id)),
            "a new word is a run of word characters or one punctuation mark");
  }
  if (brain.word_count() < kMaxDictionaryWords) {
    // No word was dropped for want of room, so every token is there.
    const std::vector<std::string> tokens = ExpectedTokens(text);
    Require(sentence.count == static_cast<int>(tokens.size()),
            "one word per token, at most 30");
    for (int i = 1; i <= sentence.count; ++i) {
      Require(brain.WordText(sentence.Word(i)) ==
                  tokens[static_cast<size_t>(i - 1)],
              [i] { return "word " + std::to_string(i) + " is its token"; });
    }
  }

  const std::string rendered = brain.SentenceToText(sentence);
  const int words = brain.word_count();
  const Sentence again = brain.TextToSentence(rendered);
  Require(Brain::SameSentence(sentence, again),
          "tokenising the rendering gives the same sentence");
  Require(brain.word_count() == words, "tokenising the rendering adds no word");
  return sentence;
}

// Back to the dictionary as loaded for the next input, within this one:
// the words it added are freed as it ends. The reload keeps the lookup of
// the words it had and drops the rest: afterwards each word of the
// `sentences` is found at its id when it was among the `known` words
// before the input, and not at all when the input added it.
void CheckReload(TokenizerBrain& slot, const std::string& workspace, int known,
                 std::span<const Sentence> sentences) {
  Brain& brain = *slot.brain;
  std::vector<std::string> texts;
  for (const Sentence& sentence : sentences) {
    for (int i = 1; i <= sentence.count; ++i) {
      texts.emplace_back(brain.WordText(sentence.Word(i)));
    }
  }
  AsLoaded(slot, workspace);
  size_t next = 0;
  for (const Sentence& sentence : sentences) {
    for (int i = 1; i <= sentence.count; ++i) {
      const int id = sentence.Word(i);
      const int found = brain.WordId(texts[next++]);
      Require(found == (id <= known ? id : 0), [i] {
        return "after the reload, word " + std::to_string(i) +
               " is found exactly when it was known before the input";
      });
    }
  }
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

bool HoldsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

// Reads `typed` as typed text and checks what holds for any bytes.
TypedText CheckTypedText(const std::string& typed) {
  TypedText read = ReadTypedText(typed);
  Require(IsAscii(read.text), "typed text is read as ASCII");
  size_t from = 0;
  for (const std::string& piece : read.dropped) {
    const size_t at =
        piece.empty() ? std::string::npos : typed.find(piece, from);
    Require(at != std::string::npos,
            "each piece left out is a piece of the typed text, in order");
    Require(!IsAscii(piece), "no piece left out is ASCII alone");
    from = at + piece.size();
  }
  if (IsAscii(typed)) {
    Require(read.text == typed && read.dropped.empty(),
            "ASCII is read byte for byte");
  }
  const TypedText again = ReadTypedText(read.text);
  Require(again.text == read.text && again.dropped.empty(),
          "reading what was read changes nothing");
  Require(NothingLeftToRead(read) ==
              (!read.dropped.empty() && ExpectedTokens(read.text).empty()),
          "nothing is left to read exactly when something was left out and "
          "no token is left");
  if (!read.dropped.empty()) {
    Require(!HoldsControlByte(DroppedWarning(read.dropped)),
            "the warning about typed text shows no control byte");
  }
  if (NothingLeftToRead(read)) {
    Require(!HoldsControlByte(NothingReadable(typed)),
            "the refusal of typed text shows no control byte");
  }
  return read;
}

}  // namespace

void CheckTokenizer(CheckWorkspace& workspace, std::span<const uint8_t> data) {
  const TokenizerInput input = DecodeTokenizerInput(data);
  CheckWorkspace::Kept& kept = workspace.kept();
  TokenizerBrain& slot =
      input.full_dictionary ? kept.nearly_full : kept.few_words;
  Brain& brain = AsLoaded(slot, workspace.directory());
  const int known = brain.word_count();
  std::array<Sentence, 2> sentences;
  size_t count = 0;
  sentences[count++] = CheckTokenizedText(brain, input.text);
  // The text as the newer front ends hand it over: read as typed text,
  // then tokenised. One reload after both keeps an input's cost near what
  // it was before (the reload is most of it).
  const TypedText read = CheckTypedText(input.text);
  if (read.text != input.text) {
    sentences[count++] = CheckTokenizedText(brain, read.text);
  }
  CheckReload(slot, workspace.directory(), known,
              std::span(sentences.data(), count));
}

namespace {

// One session of the brain on the files PutBrainFiles made, with the
// history opened as `input` says, ending with the history closed. Where
// the files are read-only nothing may change, which the caller checks.
// Returns true when the session rewrote "orvanel.dic".
bool RunBrainSession(CheckWorkspace& workspace, const BrainInput& input) {
  const std::string& directory = workspace.directory();
  const bool files_read_only = input.has(BrainInput::kReadOnlyFiles);
  const bool history_read_only = input.has(BrainInput::kReadOnlyHistory);
  const bool history_exists = !input.has(BrainInput::kNoHistory);
  const int32_t history_records =
      history_exists
          ? static_cast<int32_t>(input.history.size() / kHistoryRecordSize)
          : 0;

  const ScopedBrain new_brain(workspace.kept().session_brain, directory);
  Brain& brain = *new_brain;
  brain.LoadDictionary();
  // A dictionary missing beside a history of records: its words are
  // lost, and a new dictionary would give their ids to other words.
  const bool lost_words =
      input.has(BrainInput::kNoDictionary) && history_records > 0;
  Require(brain.dictionary_problem().empty() != lost_words,
          "DictionaryProblem names a dictionary missing beside a history "
          "of records, and nothing else");
  if (lost_words) {
    bool refused = false;
    try {
      brain.WriteDictionary();
    } catch (const IoError&) {
      refused = true;
    }
    Require(refused && !Exists(PathIn(directory, "orvanel.dic")),
            "a dictionary missing beside a history is never written anew");
  }

  const bool opened =
      brain.OpenHistory(history_read_only ? Brain::HistoryAccess::kReadOnly
                                          : Brain::HistoryAccess::kReadWrite);
  if (history_read_only || files_read_only) {
    Require(opened == history_exists,
            "a history that may not be created opens exactly when it exists");
  } else {
    Require(opened, "the history opens in a writable directory");
  }
  Require(brain.HistoryCount() == (opened ? history_records : 0),
          "HistoryCount counts the whole records");
  int64_t most_rules = WholeRules(PathIn(directory, "orvanel.ars"));
  const Sentence typed = brain.TextToSentence(input.text);

  if (Attempt([&] { brain.BestResponse(typed); })) {
    RequireResponseShape(brain, most_rules);
  }
  Attempt([&] { brain.SentenceToText(brain.response()); });
  Attempt([&] { brain.WildResponse(); });

  CheckThink(brain, directory, !files_read_only, most_rules);

  if (Attempt([&] { brain.BestResponse(typed); })) {
    RequireResponseShape(brain, most_rules);
  }
  const bool saved = CheckAppend(
      brain, directory, typed, static_cast<uint8_t>(input.seed % 5),
      files_read_only, history_read_only, workspace.kept().reload_brain);
  // What a window does as it closes; on read-only files the save fails.
  if (files_read_only) brain.SaveDictionary();
  brain.CloseHistory();
  Require(brain.HistoryCount() == 0, "a closed history counts no record");
  return saved;
}

}  // namespace

void CheckBrainFiles(CheckWorkspace& workspace, std::span<const uint8_t> data) {
  const std::string& directory = workspace.directory();
  const BrainInput input = DecodeBrainInput(data);
  PutBrainFiles(workspace, input);
  SeedRandom(input.seed);

  // The append saves new words over "orvanel.dic"; until the run has shown
  // that it did not, the file is not known to hold the input's dictionary.
  CheckWorkspace::Kept& kept = workspace.kept();
  const bool dictionary_as_put = kept.dictionary_known;
  kept.dictionary_known = false;

  // Another program may hold the lock all the while: the brain never asks
  // for it, so nothing it does may depend on it.
  std::optional<DataDirectoryLock> other_holder;
  if (input.has(BrainInput::kLockHeld)) {
    other_holder.emplace(HoldLockAsAnother(directory));
  }

  bool saved = false;
  if (input.has(BrainInput::kReadOnlyFiles)) {
    ReadBrainFiles(directory, kept.files_before);
    {
      const ScopedReadOnlyFiles read_only;
      saved = RunBrainSession(workspace, input);
    }
    ReadBrainFiles(directory, kept.files_after);
    Require(!saved && kept.files_after == kept.files_before,
            "a session on read-only files writes, creates and renames "
            "nothing");
  } else {
    saved = RunBrainSession(workspace, input);
  }

  if (other_holder) CheckLockReleased(*other_holder, directory);
  kept.dictionary_known = dictionary_as_put && !saved;
}

namespace {

// The input in a new workspace, then once more in the same one, where it
// meets what the first run left, as a fuzzer's next input does.
void CheckTwice(WorkspaceCheck check, const std::string& directory,
                std::span<const uint8_t> data) {
  CheckWorkspace workspace(directory);
  check(workspace, data);
  check(workspace, data);
}

}  // namespace

void CheckDictionaryLoad(const std::string& directory,
                         std::span<const uint8_t> data) {
  CheckTwice(CheckDictionaryLoad, directory, data);
}

void CheckTokenizer(const std::string& directory,
                    std::span<const uint8_t> data) {
  CheckTwice(CheckTokenizer, directory, data);
}

void CheckBrainFiles(const std::string& directory,
                     std::span<const uint8_t> data) {
  CheckTwice(CheckBrainFiles, directory, data);
}

const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    std::string pattern =
        (fs::temp_directory_path() / "orvanel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("orvanel fuzz: cannot create a scratch directory");
      std::abort();
    }
    return pattern;
  }();
  static const bool removed_at_exit = [] {
    return std::atexit([] {
             std::error_code ignored;
             fs::remove_all(ScratchDirectory(), ignored);
           }) == 0;
  }();
  (void)removed_at_exit;
  return directory;
}

int RunFuzzCheck(WorkspaceCheck check, const uint8_t* data, size_t size) {
  // The brain's files live in memory for the whole run, unless asked for
  // on disk; the lock is a real file in the scratch directory either way.
  static MemoryFiles memory_files;
  static const bool in_memory = [] {
    const char* real = std::getenv("ORVANEL_FUZZ_REAL_FILES");
    if (real != nullptr && *real != '\0') return false;
    UseFileCalls(&memory_files);
    return true;
  }();
  (void)in_memory;
  static CheckWorkspace workspace(ScratchDirectory());
  try {
    check(workspace, std::span<const uint8_t>(data, size));
  } catch (const FuzzFinding& finding) {
    std::fprintf(stderr, "orvanel fuzz finding: %s\n", finding.what());
    std::abort();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvanel fuzz: unexpected exception: %s\n",
                 error.what());
    std::abort();
  } catch (...) {
    std::fprintf(stderr,
                 "orvanel fuzz: unexpected exception of unknown type\n");
    std::abort();
  }
  return 0;
}

}  // namespace orvanel::fuzz
