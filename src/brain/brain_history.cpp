// The brain's history store: the append-only file "orvanel.hst".

#include "brain.h"
#include "errors.h"

namespace orvanel {

bool TOrvanelBrain::OpenHistory() {
  try {
    history_file_.Assign(history_file_name_, kHistoryRecSize);
    if (RecordFile::Exists(history_file_name_)) {
      history_file_.OpenExisting();
    } else {
      history_file_.CreateOrTruncate();
    }
    history_open_ = true;
  } catch (const IoError&) {
    history_open_ = false;
  }
  return history_open_;
}

void TOrvanelBrain::CloseHistory() {
  if (!history_open_) return;
  history_open_ = false;
  try {
    history_file_.Close();
  } catch (const IoError&) {
    // Absorbed: the descriptor is released either way.
  }
}

int32_t TOrvanelBrain::HistoryCount() {
  if (!history_open_) return 0;
  try {
    const int64_t size = history_file_.Size();
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
  } catch (const IoError&) {
    return 0;
  }
}

void TOrvanelBrain::AddHistory(const THistoryRec& rec) {
  if (!history_open_) return;
  // A record must never refer to words that exist only in memory: after a
  // crash the next run would give those ids to other words. So when the
  // words cannot be saved, the record is not written either.
  if (dictionary_changed_) SaveDictionary();
  if (dictionary_changed_) return;
  uint8_t image[kHistoryRecSize];
  EncodeHistoryRec(rec, image);
  try {
    // Not HistoryCount(), which reads 0 when the size is unknown: that
    // would overwrite the first record.
    history_file_.Seek(history_file_.Size());
    history_file_.Write(image);
  } catch (const IoError&) {
    // Absorbed: the record may be missing.
  }
}

THistoryRec TOrvanelBrain::GetHistory(int32_t index) {
  if (!history_open_ || index < 0) return THistoryRec{};
  uint8_t image[kHistoryRecSize];
  try {
    history_file_.Seek(index);
    history_file_.Read(image);
  } catch (const IoError&) {
    return THistoryRec{};
  }
  return DecodeHistoryRec(image);
}

size_t TOrvanelBrain::ReadHistoryRecords(int32_t first, size_t count,
                                         uint8_t* out) {
  if (!history_open_ || first < 0 || count == 0) return 0;
  try {
    return history_file_.ReadRecords(first, count, out);
  } catch (const IoError&) {
    return 0;
  }
}

}  // namespace orvanel
