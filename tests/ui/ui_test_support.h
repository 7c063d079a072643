// Helpers for the windows' tests: a recorder that stands in for the modal
// message boxes and answers their questions from a script, a switch of the
// working directory to a fresh temporary one (the program keeps its files in
// the working directory), and small fixtures of dictionary and history files
// made with the brain itself.
#ifndef ORVANEL_TESTS_UI_UI_TEST_SUPPORT_H_
#define ORVANEL_TESTS_UI_UI_TEST_SUPPORT_H_

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "brain.h"
#include "message_boxes.h"
#include "records/records.h"
#include "support/temp_dir.h"

namespace orvanel::testing {

// Records every box instead of showing it, so no test blocks on a dialog.
// The retry question is answered by `on_question` when set, else by the
// next of `answers` (true: Retry), and Cancel when they have run out, so a
// test can never loop forever.
class RecordingMessageBoxes : public ui::MessageBoxes {
 public:
  void ShowError(QWidget*, const QString& message) override {
    errors << message;
    if (on_error) on_error(message);
  }
  void ShowMessage(QWidget*, const QString& message) override {
    messages << message;
  }
  bool AskRetry(QWidget*, const QString& message) override {
    questions << message;
    if (on_question) return on_question(message);
    return !answers.isEmpty() && answers.takeFirst();
  }

  QStringList errors;
  QStringList messages;
  QStringList questions;
  QList<bool> answers;
  // Runs as an error box is shown, e.g. to see what the window looks like
  // at that moment.
  std::function<void(const QString&)> on_error;
  // Answers the retry question in place of `answers`, e.g. after releasing
  // a lock the test holds.
  std::function<bool(const QString&)> on_question;
};

// Makes a fresh temporary directory the working directory while it lives,
// then goes back and removes the directory.
class InTempDir {
 public:
  InTempDir() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~InTempDir() { std::filesystem::current_path(previous_); }
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;

  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::filesystem::path previous_;
};

// One exchange of a fixture history, in words.
struct Exchange {
  std::string input;
  std::string response;
  std::string alternate;
  uint8_t rating = kNeutral;
};

// Writes the dictionary and history files of the working directory through
// a brain of its own, appending `exchanges` to the history, then
// `filler_copies` copies of `filler` in one write (fast for big histories).
inline void WriteFixture(const std::vector<Exchange>& exchanges,
                         const Exchange& filler = {}, int filler_copies = 0) {
  Brain brain;
  brain.LoadDictionary();
  brain.OpenHistory();
  const auto record_of = [&brain](const Exchange& e) {
    HistoryRecord rec;
    rec.input = brain.TextToSentence(e.input);
    rec.response = brain.TextToSentence(e.response);
    rec.alternate = brain.TextToSentence(e.alternate);
    rec.rating = e.rating;
    rec.response_id = 100;
    return rec;
  };
  for (const Exchange& e : exchanges) brain.AddHistory(record_of(e));
  const HistoryRecord filler_rec = record_of(filler);
  brain.SaveDictionary();
  brain.CloseHistory();
  if (filler_copies > 0) {
    std::vector<unsigned char> image(kHistoryRecordSize);
    EncodeHistoryRecord(filler_rec, image.data());
    std::vector<char> bytes;
    bytes.reserve(image.size() * static_cast<size_t>(filler_copies));
    for (int i = 0; i < filler_copies; ++i) {
      bytes.insert(bytes.end(), image.begin(), image.end());
    }
    std::FILE* file = std::fopen(brain.files().history.c_str(), "ab");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// The records of the working directory's history file.
inline std::vector<HistoryRecord> ReadHistoryFile() {
  Brain brain;
  std::vector<HistoryRecord> records;
  if (!brain.OpenHistory()) return records;
  for (int32_t i = 0; i < brain.HistoryCount(); ++i) {
    records.push_back(brain.ReadHistory(i));
  }
  brain.CloseHistory();
  return records;
}

// The words of the working directory's dictionary file, in id order.
inline std::vector<std::string> ReadDictionaryFile() {
  Brain brain;
  brain.LoadDictionary();
  return brain.word_list().items();
}

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_UI_UI_TEST_SUPPORT_H_
