// Data sets on disk: the three files of a generated brain, and a cache.
//
// A data set is a directory holding "orvanel.dic", "orvanel.hst" and
// "orvanel.ars" made by DataGenerator, plus "dataset.txt", a short text
// naming the generator version and the options. That text is written last,
// so its presence means the data files are complete.
//
// The cache keeps data sets under one root directory, each in a
// subdirectory named after its options, and makes a missing or stale one
// on first use. Several processes may ask for the same data set at once:
// each builds in a private directory and renames it into place, and the
// loser of the race uses the winner's.
//
// Failures raise orvanel::IoError naming the file and the operation.
#ifndef ORVANEL_BENCH_DATA_SET_H_
#define ORVANEL_BENCH_DATA_SET_H_

#include <cstdint>
#include <string>

#include "data_generator.h"

namespace orvanel::bench {

struct DataSetSummary {
  int words = 0;
  int64_t history_records = 0;
  int64_t with_alternate = 0;
  int64_t rules = 0;
};

// Writes the data set of `options` into `directory` (created when missing),
// replacing the data files there. With no rules the rules file is empty.
// The files are encoded with the brain's own record encoders and written
// in blocks of a few MiB.
DataSetSummary WriteDataSet(const DataSetOptions& options,
                            const std::string& directory);

// The description "dataset.txt" holds for `options`.
std::string DataSetDescription(const DataSetOptions& options);

// True when `directory` holds a complete data set of `options`.
bool HasDataSet(const DataSetOptions& options, const std::string& directory);

// The cache subdirectory's name: "<N>-<R>-<seed>", with "-w<W>" appended
// when the dictionary is not the full 5,000 words.
std::string DataSetName(const DataSetOptions& options);

// Returns root/DataSetName(options), after generating it there when it is
// missing or was made by another generator version.
std::string EnsureDataSet(const std::string& root,
                          const DataSetOptions& options);

}  // namespace orvanel::bench

#endif  // ORVANEL_BENCH_DATA_SET_H_
