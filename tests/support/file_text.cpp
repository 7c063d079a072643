/*
 * Moves whole files to and from strings through standard streams, which raise no exception on
 * failure here, and cuts text at its line breaks.
 */
#include "support/file_text.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace orvanel::testing {

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileText(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A closing line break adds no empty line: "a\nb\n" gives two lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace orvanel::testing
