// Brain: everything Orvanel knows and does, in one object.
//
// The brain owns the dictionary (WordCount, the word entries and WordList),
// the tokenizer and renderer that work on it, the history file, the names
// of the three data files and the registry of theorizers. It keeps the
// current response with its surety and source ID. The theorizers see the
// brain only through its TheoryContext (theory_context()): the words, the
// history (the brain is the HistorySource they read), the stop flag, the
// progress, the write refusal and the rules file's name. Three operations
// drive the theorizers:
//
//   BestResponse(input)  asks every theorizer and keeps the surest answer,
//                        breaking ties at random;
//   WildResponse()       takes the standing answer of one theorizer chosen
//                        at random, without showing it any input;
//   Think()              runs every theorizer's offline step in registry
//                        order, and can be stopped through stop_flag().
//
// Files. The dictionary "orvanel.dic", the history "orvanel.hst" and the
// rules "orvanel.ars" are looked for in `directory` (the working directory
// when it is empty). The dictionary and history operations never raise:
// their failures are absorbed as each comment below says. Errors on the
// rules file, range errors and overflow errors pass out of BestResponse,
// WildResponse and Think unchanged; the current response then stays as far
// as it had got.
//
// Explaining. BestResponse and WildResponse leave behind why they answered
// as they did (Explanation()), and Think what it did (LastThink()), so the
// front ends show the brain's own choice instead of working it out again.
//
// Threads. The brain is used by one thread at a time, with one exception:
// stop_flag() and Progress() may be touched from another thread while
// Think runs there. The owner must not call any other operation, nor
// destroy the brain, until Think has returned.
#ifndef ORVANEL_BRAIN_BRAIN_H_
#define ORVANEL_BRAIN_BRAIN_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/data_file_names.h"
#include "files/record_file.h"
#include "history/history_add.h"
#include "history/history_source.h"
#include "records/dictionary.h"
#include "records/records.h"
#include "records/sentence.h"
#include "response_explanation.h"
#include "theories/theorizer.h"
#include "theories/theory_context.h"
#include "theories/think_progress.h"
#include "theories/think_report.h"
#include "util/string_list.h"

namespace orvanel {

class Brain : public HistorySource {
 public:
  using TheorizerList = std::vector<std::unique_ptr<Theorizer>>;
  using TheorizerFactory = std::function<TheorizerList(Brain&)>;

  // Creates the brain with the theories of the registry, in its order
  // (theory_registry.h): random (100), fuzzy matcher (200), fuzzy matcher 2
  // (300) and association rules (4000). Touches no file.
  explicit Brain(std::string directory = "");

  // Creates the brain with the theorizers `make_theorizers` returns, in
  // that order (possibly none). For tests and tools.
  Brain(std::string directory, const TheorizerFactory& make_theorizers);

  // Frees the theorizers. Neither saves the dictionary nor closes the
  // history; the owner does that first.
  ~Brain() override;

  Brain(const Brain&) = delete;
  Brain& operator=(const Brain&) = delete;

  // ---- Dictionary (dictionary file "orvanel.dic") ----

  // Replaces the dictionary with the file's contents. Returns false, and
  // leaves the dictionary empty, when the file is missing, unreadable,
  // shorter than 105002 bytes or stores a count above 5000. Never raises.
  bool LoadDictionary();

  // Writes the dictionary to its file by way of a temporary file that is
  // flushed and renamed over it, so a crash or a full disk leaves the old
  // file or the new one. Every failure is absorbed silently.
  //
  // A dictionary file that exists but failed to load is not overwritten:
  // the first save after such a load moves it aside to "orvanel.dic.damaged"
  // (replacing an older one), and when that is impossible the save is
  // skipped, so the words the history refers to can still be recovered.
  void SaveDictionary();

  // SaveDictionary for callers that must know: raises IoError naming the
  // file and the reason when the dictionary was not saved.
  void WriteDictionary();

  // After LoadDictionary: why the dictionary must not be saved, or empty.
  // Set when the dictionary file is missing while the history holds
  // records: their ids named the words of the lost file, and a new
  // dictionary would give those ids to other words. Until the file is back
  // (the next LoadDictionary finds it), every save is refused with this
  // text: "orvanel.dic is missing, but orvanel.hst holds 12 records whose
  // words it held".
  const std::string& dictionary_problem() const { return dictionary_problem_; }

  uint16_t word_count() const { return dictionary_.word_count; }

  // The text of word `id`, empty for an unused entry. Raises RangeError
  // when `id` lies outside 1..5000.
  std::string_view WordText(int id) const;

  // The words in id order: item id - 1 is word `id`.
  const StringList& word_list() const { return word_list_; }

  // The id of `text` (1 + the position of the first WordList item equal to
  // it, ignoring the case of A-Z), or 0 when the dictionary lacks it.
  int WordId(std::string_view text) const;

  // True when words were added since the dictionary was last loaded or
  // saved.
  bool dictionary_changed() const { return dictionary_changed_; }

  // Raw entry access for tools that list or verify the dictionary.
  const DictionaryImage& dictionary_image() const { return dictionary_; }

  // Replaces the dictionary with a copy of `image` (its count and entries),
  // without touching a file; the copy counts as unchanged, so a brain that
  // saves would not write it until a word is added. For scratch brains,
  // such as evaluation's, that start from another brain's words.
  void UseDictionary(const DictionaryImage& image);

  // ---- Tokenizer and renderer ----

  // Lower-cases `text` (A-Z only), splits it into word tokens (runs of
  // a-z, 0-9, '-' and '\'') and punctuation tokens ("!,.:;?" one each),
  // and returns their ids. New tokens join the dictionary. Never fails:
  // tokens after the 30th, and new words once 5000 are stored, are dropped;
  // tokens are cut to 20 characters.
  Sentence TextToSentence(std::string_view text);

  // Renders `s` with the dictionary's words, one space between words except
  // before a word beginning with "!", "." or "?". Raises RangeError for an
  // id outside 1..5000 or a Count above 30.
  std::string SentenceToText(const Sentence& s) const;

  // ---- Sentence operations (compare ids only) ----

  static bool SameSentence(const Sentence& a, const Sentence& b) {
    return orvanel::SameSentence(a, b);
  }
  static bool HasWord(int16_t id, const Sentence& s) {
    return orvanel::HasWord(id, s);
  }
  static int WordPosition(int16_t id, const Sentence& s) {
    return orvanel::WordPosition(id, s);
  }

  // ---- Writing nothing ----

  // Makes this brain write no file from now on, because of `reason` (one
  // sentence, such as why the data directory's lock cannot be taken):
  // OpenHistory opens the history for reading only, whatever is asked;
  // saving the dictionary is skipped (WriteDictionary raises IoError with
  // the reason); adding to the history is refused with the reason; Think
  // raises IoError with it before any theorizer runs. Answers work as ever.
  void RefuseWrites(std::string reason) { write_refusal_ = std::move(reason); }

  // Why this brain writes nothing, or empty when it may write.
  const std::string& write_refusal() const { return write_refusal_; }

  // ---- History (history file "orvanel.hst") ----
  // None of these raises; failures are absorbed as described.

  // From now on the theorizers, HistoryCount, ReadHistory and
  // ReadHistoryRecords read `source` instead of the history file (nullptr
  // goes back to the file). The file is neither opened nor closed by this,
  // and appends still go to the file, so a scratch brain over a history
  // kept in memory teaches by appending to that history itself. `source`
  // must outlive its use here.
  void ReadHistoryFrom(HistorySource* source) { history_source_ = source; }

  enum class HistoryAccess { kReadWrite, kReadOnly };

  // Opens the history file, creating it when missing. Returns false when
  // it can be neither opened for reading and writing nor created; the
  // history then stays closed for the run, and HistoryOpenProblem() says
  // why. With kReadOnly the file is only read and never created: a missing
  // file leaves the history closed (it reads as empty), and appends fail.
  // A read-only history is also a snapshot: only the records it held when
  // opened are counted. A reader that does not hold the data directory's
  // lock opens it before loading the dictionary, so every record it reads
  // names a word the dictionary it loads holds (a writer saves words before
  // the records that use them), however a writer appends meanwhile.
  bool OpenHistory(HistoryAccess access = HistoryAccess::kReadWrite);

  // Why the last OpenHistory failed ("orvanel.hst: cannot open for reading
  // and writing: Permission denied"); empty after a success.
  const std::string& history_open_problem() const { return history_problem_; }

  // Closes the history; afterwards it behaves as never opened.
  void CloseHistory();

  bool history_open() const { return history_open_; }

  // The number of whole records in the file, asked afresh (for a read-only
  // history, at most the number it held when opened); 0 when the history
  // is closed or the size cannot be read.
  int32_t HistoryCount() override;

  // Appends `rec` after the last whole record (overwriting a trailing
  // partial record). When words were added to the dictionary since it was
  // last saved, the dictionary is saved first, so the ids in the record
  // always name words on disk; when that save fails, the record is not
  // written. Does nothing when the history is closed; write failures are
  // absorbed.
  void AddHistory(const HistoryRecord& rec);

  // "Add To History": tokenises `input`, `response` and `alternate` in that
  // order (their new words join the dictionary and stay there whatever
  // follows), and appends the record with `rating` and `response_id` when
  // the input and the response each hold a word. Returns what happened;
  // never raises.
  AddOutcome AddToHistory(std::string_view input, std::string_view response,
                          std::string_view alternate, uint8_t rating,
                          int32_t response_id);

  // Tokenises the three texts as AddToHistory does and returns the record,
  // without adding it.
  HistoryRecord MakeHistoryRecord(std::string_view input,
                                  std::string_view response,
                                  std::string_view alternate, uint8_t rating,
                                  int32_t response_id);

  // How soon an appended record must be on the storage device.
  enum class Durability {
    kSynced,  // before TryAddHistory returns: "added" survives a power cut
    kBatch,   // when the caller calls SyncHistory, after its last record
  };

  // AddHistory for callers that must know: appends `rec` (whatever it
  // holds) and returns kAdded with its index, or why it was not written.
  // With kSynced the record is forced to the device first (a failure
  // there is a failed write). Never raises.
  AddOutcome TryAddHistory(const HistoryRecord& rec,
                           Durability durability = Durability::kSynced);

  // Forces the records appended so far to the storage device. Raises
  // IoError naming the file when that fails or the history is closed.
  void SyncHistory();

  // The record at 0-based `index`, or the all-zero record when the history
  // is closed, the index is out of range or the read fails.
  HistoryRecord ReadHistory(int32_t index) override;

  // Reads up to `count` records from `first` into `out` (188 bytes each) in
  // one call and returns how many whole records it read; 0 on any failure.
  // The block form of ReadHistory for the theories' scans.
  size_t ReadHistoryRecords(int32_t first, size_t count, uint8_t* out) override;

  // ---- Response selection and thinking ----

  // Resets the current response, then lets every theorizer consider
  // `input` and keeps the surest answer; equal best sureties are decided
  // at random. With no surety above -100000 the response stays empty with
  // Surety -100000 and ResponseID 0. Leaves the Explanation() of the
  // choice. A theorizer is asked for its response only when it takes the
  // lead and when it is drawn.
  void BestResponse(const Sentence& input);

  // Resets the current response, then takes Surety, Response and ID of one
  // theorizer drawn at random, as its last Consider left them. The
  // Explanation() names the theorizer drawn.
  void WildResponse();

  // Why the last BestResponse or WildResponse answered as it did; kind
  // kNone before the first.
  const ResponseExplanation& explanation() const { return explanation_; }

  // After a BestResponse: asks each theorizer that it did not ask for its
  // response (one Response each, in registry order) and puts the answer
  // into Explanation(), so every theory's answer can be shown. Changes
  // neither Response, Surety nor ResponseID. Does nothing after a
  // WildResponse or a failed BestResponse, or when every answer is there.
  // Errors of Response pass out unchanged.
  void CompleteExplanation();

  // Runs each theorizer's Think in registry order, testing stop_flag()
  // before each; on a stop request it clears the flag and returns. Leaves
  // LastThink() behind, also when a theorizer raises. Raises IoError when
  // the brain writes nothing (RefuseWrites).
  void Think();

  // What the last Think did; empty before the first has returned. Read it
  // only once Think has returned.
  const std::optional<ThinkReport>& last_think() const { return last_think_; }

  const Sentence& response() const { return response_; }
  int32_t surety() const { return surety_; }
  int32_t response_id() const { return response_id_; }

  // A request to end Think early; safe to set from any thread.
  std::atomic<bool>& stop_flag() { return stop_thinking_; }

  ThinkProgress& progress() { return progress_; }
  const ThinkProgress& progress() const { return progress_; }

  const TheorizerList& theorizers() const { return theorizers_; }

  // What the theorizers see of this brain: its words, its history, the stop
  // flag, the progress, the write refusal and the rules file's name. A
  // factory makes its theorizers with it.
  TheoryContext& theory_context() { return context_; }

  // Where the dictionary, the history and the rules are.
  const DataFileNames& files() const { return files_; }

 private:
  // Think's steps; returns true when it stopped on stop_flag() between
  // theorizers.
  bool ThinkInTurn();

  // Appends `token` to `sentence`, adding it to the dictionary when new.
  void AddWord(std::string_view token, Sentence& sentence);
  void ClearDictionary();
  // Appends the entries' words from `first_id` on to WordList, which holds
  // the ones before.
  void ListWordsFrom(int first_id);

  DictionaryImage dictionary_;
  StringList word_list_;
  bool dictionary_changed_ = false;
  bool unloadable_dictionary_on_disk_ = false;
  std::string dictionary_problem_;

  Sentence response_;
  int32_t surety_ = 0;
  int32_t response_id_ = 0;

  RecordFile history_file_;
  HistorySource* history_source_ = nullptr;  // read instead of the file
  bool history_open_ = false;
  int64_t history_snapshot_ = -1;  // records at a read-only open, else -1
  std::string history_problem_;
  std::string write_refusal_;

  DataFileNames files_;

  std::atomic<bool> stop_thinking_{false};
  ThinkProgress progress_;
  ResponseExplanation explanation_;
  std::optional<ThinkReport> last_think_;

  // Made after everything they refer to; the theorizers, made last, are
  // destroyed first.
  const DictionaryWords words_{dictionary_, word_list_};
  TheoryContext context_{words_,    *this,          stop_thinking_,
                         progress_, write_refusal_, files_.rules};
  TheorizerList theorizers_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_BRAIN_H_
