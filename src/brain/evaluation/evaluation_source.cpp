// Where the exchanges of an evaluation come from: a brain's history or an
// import-format file.

#include <utility>
#include <vector>

#include "evaluation/evaluation.h"
#include "records/records.h"

namespace orvanel {

EvaluationSource SourceFromBrain(Brain& brain) {
  EvaluationSource source;
  source.dictionary = brain.dictionary_image();
  const int32_t count = brain.HistoryCount();
  source.records.reserve(static_cast<size_t>(count));
  source.lines.reserve(static_cast<size_t>(count));
  // A block at a time, as the theories read it.
  constexpr size_t kBlock = 512;
  std::vector<uint8_t> block(kBlock * kHistoryRecordSize);
  for (int32_t first = 0; first < count;) {
    const size_t want = std::min(kBlock, static_cast<size_t>(count - first));
    const size_t got = brain.ReadHistoryRecords(first, want, block.data());
    if (got == 0) break;  // a read that fails ends the copy there
    for (size_t k = 0; k < got; ++k) {
      source.records.push_back(
          DecodeHistoryRecord(block.data() + k * kHistoryRecordSize));
      source.lines.push_back(first + static_cast<int64_t>(k) + 1);
    }
    first += static_cast<int32_t>(got);
  }
  return source;
}

FileSource SourceFromFile(const std::string& path, const std::string& name,
                          const DictionaryImage& words, TextReading reading,
                          const ImportHooks& hooks) {
  FileSource file;
  ImportCheck check = CheckImportFile(path, name, hooks, reading);
  file.losses = std::move(check.losses);
  file.stopped = std::move(check.stopped);
  if (!check.errors.empty() || !file.stopped.empty()) {
    file.errors = std::move(check.errors);
    return file;
  }
  // A brain of no theories and no files holds the copy of the words.
  Brain reader("", Brain::TheorizerFactory{});
  reader.RefuseWrites("an evaluation writes nothing");
  reader.UseDictionary(words);
  file.stopped = ReadImportedRecords(
      reader, check, hooks, [&file](int64_t line, const HistoryRecord& rec) {
        file.source.records.push_back(rec);
        file.source.lines.push_back(line);
      });
  file.source.dictionary = reader.dictionary_image();
  return file;
}

}  // namespace orvanel
