// HistoryModel: the history file as a table, read on demand.
//
// One row per record: index (as "orvanel-cli dump history" numbers them),
// input, response, rating name, alternate and ID. The model never holds
// the history: it keeps the record count and a few blocks of records that
// were in view (kBlockRecords each, at most kCachedBlocks), and reads a
// block from the file when a row outside them is asked for. Opening a
// history of a million records thus reads nothing but its size, and
// scrolling reads only the rows shown.
//
// A filter (SetFilter) keeps the rows whose input, response or alternate
// hold every typed word (WordFilter). It runs on a worker thread of its own,
// reading the file in large blocks, reports FilterProgress as it goes and
// can be cancelled; the rows switch to the matches only when it finishes.
// The model then keeps the matching record indexes (4 bytes a row).
//
// The model reads the history file with a read-only handle of its own, so
// it never moves the brain's file position and may read while Think runs on
// the brain; it uses the brain only for the words, on the UI thread.
// Reload() follows the file after it changed (an append, a forget, an
// import) and runs the filter again. UI thread only, apart from its worker.
#ifndef ORVANEL_UI_HISTORY_MODEL_H_
#define ORVANEL_UI_HISTORY_MODEL_H_

#include <QAbstractTableModel>
#include <QString>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "brain.h"
#include "files/record_file.h"
#include "records/records.h"

namespace orvanel::ui {

class HistoryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kIndex, kInput, kResponse, kRating, kAlternate, kID };
  static constexpr int kColumnCount = 6;
  static constexpr int kBlockRecords = 256;
  static constexpr int kCachedBlocks = 16;

  // Shows the history file of `brain`, which must outlive the model.
  explicit HistoryModel(const Brain& brain, QObject* parent = nullptr);
  // Stops a running filter and waits for it.
  ~HistoryModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override;

  // Opens the file afresh and shows it as it is now; a filter that is set
  // runs again.
  void Reload();

  // Keeps the rows holding every word of `typed`; empty shows all rows. A
  // filter that is running is cancelled first.
  void SetFilter(const QString& typed);
  void CancelFilter();
  bool FilterRunning() const { return worker_.joinable() && !filter_done_; }
  const QString& filter() const { return filter_text_; }

  // The number of records in the file when it was last read.
  int64_t record_count() const { return record_count_; }

  // The history index of `row`.
  int64_t RecordIndex(int row) const;

  // The record of `row` as the file holds it (all zero when unreadable).
  HistoryRecord Record(int row) const;

 signals:
  void FilterStarted();
  // Records looked at so far, out of `total`.
  void FilterProgress(qint64 done, qint64 total);
  // The rows now show the matches, or (cancelled) all rows.
  void FilterFinished(bool cancelled);

 private:
  struct Block {
    int64_t first = 0;
    size_t count = 0;
    std::vector<uint8_t> bytes;
  };

  const uint8_t* RecordImage(int64_t index) const;
  void OpenFile();
  void StartFilter();
  void StopWorker();
  void FilterDone(uint64_t generation, std::vector<int32_t> rows,
                  bool cancelled);

  const Brain& brain_;
  mutable RecordFile file_;
  int64_t record_count_ = 0;
  mutable std::list<Block> blocks_;  // most recently used first
  std::vector<uint8_t> zero_record_ = std::vector<uint8_t>(kHistoryRecordSize);

  QString filter_text_;
  bool filtered_ = false;
  std::vector<int32_t> rows_;  // record indexes when filtered_
  std::thread worker_;
  std::atomic<bool> stop_worker_{false};
  std::atomic<bool> filter_done_{true};
  uint64_t generation_ = 0;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_HISTORY_MODEL_H_
