// DataFileNames: where the three data files of a data directory are.
//
// A data directory holds the dictionary "orvanel.dic", the history
// "orvanel.hst" and the rules "orvanel.ars". This value joins those names
// to the directory once, so the brain, the front ends and the commands that
// only look at the files (and need no brain for it) name them alike. It
// touches no file. A plain value: copy it freely, use it from any thread.
#ifndef ORVANEL_BRAIN_FILES_DATA_FILE_NAMES_H_
#define ORVANEL_BRAIN_FILES_DATA_FILE_NAMES_H_

#include <string>

namespace orvanel {

struct DataFileNames {
  // The names in `directory`; an empty `directory` is the working
  // directory, so the names are the bare file names.
  static DataFileNames In(const std::string& directory);

  std::string dictionary;  // "<directory>/orvanel.dic"
  std::string history;     // "<directory>/orvanel.hst"
  std::string rules;       // "<directory>/orvanel.ars"
  std::string directory;   // as given to In()
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FILES_DATA_FILE_NAMES_H_
