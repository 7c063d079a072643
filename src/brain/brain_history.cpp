// The brain's history store: the append-only file "orvanel.hst".

#include <climits>
#include <string>

#include "brain.h"
#include "util/errors.h"

namespace orvanel {

bool Brain::OpenHistory(HistoryAccess access) {
  history_problem_.clear();
  if (!write_refusal_.empty()) access = HistoryAccess::kReadOnly;
  try {
    history_file_.Assign(files_.history, kHistoryRecordSize);
    history_snapshot_ = -1;
    if (access == HistoryAccess::kReadOnly) {
      history_file_.OpenForReading();
      history_snapshot_ = history_file_.Size();
    } else {
      history_file_.OpenOrCreate();
    }
    history_open_ = true;
  } catch (const IoError& error) {
    history_open_ = false;
    history_problem_ = error.what();
  }
  return history_open_;
}

void Brain::CloseHistory() {
  if (!history_open_) return;
  history_open_ = false;
  try {
    history_file_.Close();
  } catch (const IoError&) {
    // Absorbed: the descriptor is released either way.
  }
}

int32_t Brain::HistoryCount() {
  if (history_source_ != nullptr) return history_source_->HistoryCount();
  if (!history_open_) return 0;
  try {
    int64_t size = history_file_.Size();
    if (history_snapshot_ >= 0 && size > history_snapshot_) {
      size = history_snapshot_;
    }
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
  } catch (const IoError&) {
    return 0;
  }
}

void Brain::AddHistory(const HistoryRecord& rec) {
  TryAddHistory(rec);  // absorbed: the record may be missing
}

AddOutcome Brain::TryAddHistory(const HistoryRecord& rec,
                                Durability durability) {
  AddOutcome outcome;
  outcome.record = rec;
  if (!write_refusal_.empty()) {
    outcome.status = AddStatus::kHistoryNotOpen;
    outcome.reason = write_refusal_;
    return outcome;
  }
  if (!history_open_) {
    outcome.status = AddStatus::kHistoryNotOpen;
    outcome.reason = history_problem_.empty()
                         ? files_.history + ": the history is not open"
                         : "the history is not open: " + history_problem_;
    return outcome;
  }
  // A record must never refer to words that exist only in memory: after a
  // crash the next run would give those ids to other words. So when the
  // words cannot be saved, the record is not written either.
  if (dictionary_changed_) {
    try {
      WriteDictionary();
    } catch (const IoError& error) {
      outcome.status = AddStatus::kDictionaryNotSaved;
      outcome.reason = error.what();
      return outcome;
    }
  }
  uint8_t image[kHistoryRecordSize];
  EncodeHistoryRecord(rec, image);
  try {
    // Not HistoryCount(), which reads 0 when the size is unknown: that
    // would overwrite the first record.
    const int64_t index = history_file_.Size();
    if (index >= INT32_MAX) {
      throw IoError(files_.history + ": cannot write: the history holds " +
                    std::to_string(index) + " records, the most it can");
    }
    history_file_.Seek(index);
    history_file_.Write(image);
    if (durability == Durability::kSynced) history_file_.Sync();
    outcome.index = static_cast<int32_t>(index);
  } catch (const IoError& error) {
    outcome.status = AddStatus::kWriteFailed;
    outcome.reason = error.what();
  }
  return outcome;
}

void Brain::SyncHistory() {
  if (!history_open_) {
    throw IoError(files_.history + ": cannot flush: the history is not open");
  }
  history_file_.Sync();
}

HistoryRecord Brain::MakeHistoryRecord(std::string_view input,
                                       std::string_view response,
                                       std::string_view alternate,
                                       uint8_t rating, int32_t response_id) {
  HistoryRecord rec;  // every field zero
  // New words get their ids in this order, and stay in the dictionary
  // whatever happens afterwards.
  rec.input = TextToSentence(input);
  rec.response = TextToSentence(response);
  rec.alternate = TextToSentence(alternate);
  rec.rating = rating;
  rec.response_id = response_id;
  return rec;
}

AddOutcome Brain::AddToHistory(std::string_view input,
                               std::string_view response,
                               std::string_view alternate, uint8_t rating,
                               int32_t response_id) {
  const HistoryRecord rec =
      MakeHistoryRecord(input, response, alternate, rating, response_id);
  if (!IsAddable(rec)) {
    AddOutcome outcome;
    outcome.status = AddStatus::kNotAddable;
    outcome.record = rec;
    return outcome;
  }
  return TryAddHistory(rec);
}

std::string AddOutcome::Message() const {
  switch (status) {
    case AddStatus::kAdded:
      return "added as record " + std::to_string(index);
    case AddStatus::kNotAddable:
      return kAddRefusal;
    case AddStatus::kHistoryNotOpen:
      return reason + "; nothing was added";
    case AddStatus::kDictionaryNotSaved:
      return reason +
             "; the record was not added, so that it names no unsaved word";
    case AddStatus::kWriteFailed:
      return reason + "; the record was not added";
  }
  return reason;
}

HistoryRecord Brain::ReadHistory(int32_t index) {
  if (history_source_ != nullptr) return history_source_->ReadHistory(index);
  if (!history_open_ || index < 0) return HistoryRecord{};
  uint8_t image[kHistoryRecordSize];
  try {
    history_file_.Seek(index);
    history_file_.Read(image);
  } catch (const IoError&) {
    return HistoryRecord{};
  }
  return DecodeHistoryRecord(image);
}

size_t Brain::ReadHistoryRecords(int32_t first, size_t count, uint8_t* out) {
  if (history_source_ != nullptr) {
    return history_source_->ReadHistoryRecords(first, count, out);
  }
  if (!history_open_ || first < 0 || count == 0) return 0;
  try {
    return history_file_.ReadRecords(first, count, out);
  } catch (const IoError&) {
    return 0;
  }
}

}  // namespace orvanel
