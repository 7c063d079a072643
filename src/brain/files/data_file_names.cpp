/*
 * Joins fixed file names to a directory as text: "/data" and "/data/" both give
 * "/data/orvanel.dic".
 */
#include "files/data_file_names.h"

namespace orvanel {

namespace {

std::string InDirectory(const std::string& directory, const char* name) {
  // Adding "/" here would name the root directory instead.
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

}  // namespace

DataFileNames DataFileNames::In(const std::string& directory) {
  return {InDirectory(directory, "orvanel.dic"),
          InDirectory(directory, "orvanel.hst"),
          InDirectory(directory, "orvanel.ars"), directory};
}

}  // namespace orvanel
