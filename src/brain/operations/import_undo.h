// ImportUndo: an import is all or nothing.
//
// Before an import writes anything, ImportUndo notes the size of the
// history file and the bytes of the dictionary file. When the import is
// interrupted (Ctrl-C, SIGTERM) or a write fails half-way, Undo() cuts the
// history back to that size and puts the old dictionary back (or removes a
// dictionary the import created), so the directory is byte for byte as it
// was. Only a SIGKILL or a power cut can leave a prefix of the records;
// those records are whole and name saved words, so the files stay valid.
//
// REQUIRES: the caller holds the data directory's lock for the whole
// import, so nobody else appended meanwhile.
#ifndef ORVANEL_BRAIN_OPERATIONS_IMPORT_UNDO_H_
#define ORVANEL_BRAIN_OPERATIONS_IMPORT_UNDO_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "brain.h"

namespace orvanel {

class ImportUndo {
 public:
  // Notes the state of `brain`'s dictionary and history files. Raises
  // IoError when they cannot be read.
  explicit ImportUndo(const Brain& brain);

  // Puts both files back. Returns an empty string on success, otherwise
  // what could not be restored.
  std::string Undo();

 private:
  std::string history_path_;
  std::string dictionary_path_;
  off_t history_size_ = 0;
  bool dictionary_existed_ = false;
  std::vector<uint8_t> dictionary_bytes_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_IMPORT_UNDO_H_
