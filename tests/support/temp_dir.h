// TempDir: a fresh directory under the system's temporary directory for one
// test, removed with everything in it when the test ends. Tests never touch
// the working directory, where the program keeps its own files.
#ifndef ORVANEL_TESTS_SUPPORT_TEMP_DIR_H_
#define ORVANEL_TESTS_SUPPORT_TEMP_DIR_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanel::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvanel-test-XXXXXX")
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void WriteBytes(const std::string& name,
                  const std::vector<unsigned char>& bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<unsigned char> ReadBytes(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(File(name));
  }
  uintmax_t Size(const std::string& name) const {
    return std::filesystem::file_size(File(name));
  }

 private:
  std::string path_;
};

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_SUPPORT_TEMP_DIR_H_
