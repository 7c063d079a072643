/*
 * Presents the history file as a table, decoding records on demand from a small cache of blocks,
 * and narrows it with a word filter that runs on a worker thread. The worker opens the file for
 * itself and hands progress and matching rows back through queued calls, so the model's rows
 * change on the model's own thread. Each such call carries the generation it was started under and
 * is ignored once generation_ has moved on. StopWorker must therefore come before a reload or a
 * new filter.
 */
#include "history_model.h"

#include <QMetaObject>
#include <algorithm>
#include <cstring>
#include <utility>

#include "files/record_blocks.h"
#include "knowledge_text.h"
#include "operations/listing_text.h"
#include "records/ratings.h"
#include "util/errors.h"
#include "word_filter.h"

namespace orvanel::ui {

namespace {

// Records the filter reads per call, and between two progress reports.
constexpr size_t kFilterBlockRecords = 4096;

QString Listing(const Brain& brain, const Sentence& s) {
  return QString::fromStdString(
      RenderForListing(brain, s, SentenceRole::kPlain));
}

}  // namespace

HistoryModel::HistoryModel(const Brain& brain, QObject* parent)
    : QAbstractTableModel(parent), brain_(brain) {
  OpenFile();
}

// The worker uses this object, and destroying a joinable std::thread ends the program, so it is
// joined first.
HistoryModel::~HistoryModel() { StopWorker(); }

void HistoryModel::OpenFile() {
  // Cached images belong to the file as it was before. The count taken below stays fixed until the
  // next call, so records added later show after a Reload.
  blocks_.clear();
  record_count_ = 0;
  try {
    file_.Assign(brain_.files().history, kHistoryRecordSize);
    if (RecordFile::Exists(brain_.files().history)) {
      file_.OpenForReading();
      record_count_ = file_.Size();
    }
  } catch (const IoError&) {
    // Shown as an empty history; the brain says what is wrong with it
    // where it matters (Add To History, Forget).
    record_count_ = 0;
  }
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Qt counts rows in int, so a longer history is cut off at INT32_MAX rows.
  return filtered_
             ? static_cast<int>(rows_.size())
             : static_cast<int>(std::min<int64_t>(record_count_, INT32_MAX));
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

// Unfiltered, the row is the record's index. Filtered, rows_ translates: with rows_ holding 3 and
// 8, row 1 is record 8.
int64_t HistoryModel::RecordIndex(int row) const {
  return filtered_ ? rows_[static_cast<size_t>(row)] : row;
}

// The pointer leads into a cached block and holds until that block is evicted or the cache
// cleared, so callers decode it at once. With blocks of 100 records, index 250 would give first
// 200 and offset 50.
const uint8_t* HistoryModel::RecordImage(int64_t index) const {
  const int64_t first = index - index % kBlockRecords;
  auto hit = std::find_if(blocks_.begin(), blocks_.end(),
                          [first](const Block& b) { return b.first == first; });
  if (hit == blocks_.end()) {
    Block block;
    block.first = first;
    block.bytes.resize(static_cast<size_t>(kBlockRecords) * kHistoryRecordSize);
    try {
      block.count = file_.IsOpen() ? file_.ReadRecords(first, kBlockRecords,
                                                       block.bytes.data())
                                   : 0;
    } catch (const IoError&) {
      // The failed block is cached too, with a count of 0, so repainting does not retry the read
      // while the block stays cached.
      block.count = 0;
    }
    // The list runs from most to least recently used, so the block dropped is the one unused for
    // longest.
    if (static_cast<int>(blocks_.size()) >= kCachedBlocks) blocks_.pop_back();
    blocks_.push_front(std::move(block));
    hit = blocks_.begin();
  } else if (hit != blocks_.begin()) {
    // Splicing relinks the list node, so the block's bytes are neither copied nor moved.
    blocks_.splice(blocks_.begin(), blocks_, hit);
    hit = blocks_.begin();
  }
  const auto offset = static_cast<size_t>(index - first);
  if (offset >= hit->count) return zero_record_.data();  // read failed
  return hit->bytes.data() + offset * kHistoryRecordSize;
}

HistoryRecord HistoryModel::Record(int row) const {
  return DecodeHistoryRecord(RecordImage(RecordIndex(row)));
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const int64_t record = RecordIndex(index.row());
  // Answered before the decoding below, so this column needs no file read.
  if (index.column() == kIndex) return QString::number(record);
  const HistoryRecord rec = DecodeHistoryRecord(RecordImage(record));
  switch (index.column()) {
    case kInput:
      return Listing(brain_, rec.input);
    case kResponse:
      return Listing(brain_, rec.response);
    case kRating:
      return QString::fromStdString(RatingName(rec.rating));
    case kAlternate:
      return Listing(brain_, rec.alternate);
    case kID:
      return QString::number(rec.response_id);
    default:
      return {};
  }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation,
                                  int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return {};
  if (section < 0 || section >= kColumnCount) return {};
  return QString::fromUtf8(text::kHistoryColumns[section]);
}

// Falls back to the unfiltered table first; a filter text still set is then run again over the new
// file, and all records show until it finishes.
void HistoryModel::Reload() {
  StopWorker();
  beginResetModel();
  filtered_ = false;
  rows_.clear();
  rows_.shrink_to_fit();
  OpenFile();
  endResetModel();
  if (!filter_text_.trimmed().isEmpty()) StartFilter();
}

// Replacing a running filter reports no finish for the old one, so several FilterStarted signals
// may be followed by a single FilterFinished.
void HistoryModel::SetFilter(const QString& typed) {
  filter_text_ = typed;
  StopWorker();
  if (typed.trimmed().isEmpty()) {
    if (filtered_) {
      beginResetModel();
      filtered_ = false;
      rows_.clear();
      rows_.shrink_to_fit();
      endResetModel();
    }
    emit FilterFinished(false);
    return;
  }
  StartFilter();
}

// The rows shown before stay as they are. The filter text is kept as well, so the next Reload
// starts that filter again.
void HistoryModel::CancelFilter() {
  if (!FilterRunning()) return;
  StopWorker();
  emit FilterFinished(true);
}

void HistoryModel::StopWorker() {
  ++generation_;  // whatever the old worker posted is stale now
  if (worker_.joinable()) {
    // The worker looks at this flag once per block, so the join waits for the block in hand at
    // most.
    stop_worker_ = true;
    worker_.join();
  }
  // Left set, the flag would cancel the next worker at its first block.
  stop_worker_ = false;
  filter_done_ = true;
}

// Needs StopWorker to have run, since assigning to a joinable std::thread ends the program. The
// worker gets copies of the filter, path and count, so it does not read those members while the
// model goes on using them.
void HistoryModel::StartFilter() {
  const WordFilter filter(brain_, filter_text_.toStdString());
  const std::string path = brain_.files().history;
  const int64_t count = record_count_;
  const uint64_t generation = ++generation_;
  filter_done_ = false;
  emit FilterStarted();
  worker_ = std::thread([this, filter, path, count, generation] {
    std::vector<int32_t> rows;
    bool cancelled = false;
    try {
      // A filter that can match nothing skips the file and ends normally with no rows.
      if (count > 0 && !filter.matches_none()) {
        RecordFile file;
        file.Assign(path, kHistoryRecordSize);
        file.OpenForReading();
        // A file that got shorter meanwhile filters to where it ends.
        RecordBlocks blocks =
            RecordBlocks::File(file, count, kFilterBlockRecords);
        blocks.ForEachBlock(ScanOrder::kFirstToLast, [&](int64_t first,
                                                         const uint8_t* images,
                                                         size_t n) {
          if (stop_worker_) {
            cancelled = true;
            return false;
          }
          for (size_t k = 0; k < n; ++k) {
            const HistoryRecord rec =
                DecodeHistoryRecord(images + k * kHistoryRecordSize);
            if (filter.Matches({&rec.input, &rec.response, &rec.alternate})) {
              rows.push_back(
                  static_cast<int32_t>(first + static_cast<int64_t>(k)));
            }
          }
          // A block starting at 4096 with 904 records reports 5000 records done.
          const qint64 done = first + static_cast<int64_t>(n);
          QMetaObject::invokeMethod(
              this,
              [this, generation, done, count] {
                if (generation == generation_) {
                  emit FilterProgress(done, count);
                }
              },
              Qt::QueuedConnection);
          return true;
        });
      }
    } catch (const IoError&) {
      // An unreadable history filters to what was read.
    }
    // Posted after a read error too, with the rows found so far, so the filter still finishes.
    QMetaObject::invokeMethod(
        this,
        [this, generation, rows = std::move(rows), cancelled]() mutable {
          FilterDone(generation, std::move(rows), cancelled);
        },
        Qt::QueuedConnection);
  });
}

void HistoryModel::FilterDone(uint64_t generation, std::vector<int32_t> rows,
                              bool cancelled) {
  // Checked before the join, because worker_ may by now be a newer filter's thread, and joining
  // that would block until its scan ended.
  if (generation != generation_) return;
  if (worker_.joinable()) worker_.join();
  filter_done_ = true;
  if (!cancelled) {
    beginResetModel();
    filtered_ = true;
    rows_ = std::move(rows);
    endResetModel();
  }
  // Sent after the reset, so receivers already see the new rows.
  emit FilterFinished(cancelled);
}

}  // namespace orvanel::ui
