// Small helpers shared by the brain's tests: building history records and
// rules, reading and writing the rules file of a temporary directory, and
// watching or breaking file operations through the I/O fault hook.
#ifndef ORVANEL_TESTS_BRAIN_TEST_UTIL_H_
#define ORVANEL_TESTS_BRAIN_TEST_UTIL_H_

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brain.h"
#include "files/record_file.h"
#include "records/records.h"
#include "records/sentence.h"
#include "support/record_images.h"
#include "support/temp_dir.h"

namespace orvanel {

// Readable failure messages: "[3: 1 2 -4]" instead of a byte dump. Every
// test file that compares records includes this header, so all of them
// print records the same way.
inline void PrintTo(const Sentence& s, std::ostream* os) {
  *os << "[" << static_cast<int>(s.count) << ":";
  for (int i = 0; i < s.count && i < kMaxWords; ++i) {
    *os << " " << s.words[static_cast<size_t>(i)];
  }
  if (s.count > kMaxWords) *os << " ...";
  // Ids after Count carry no meaning but take part in ==; show them.
  int last = kMaxWords;
  while (last > s.count && s.words[static_cast<size_t>(last - 1)] == 0) --last;
  if (last > s.count) {
    *os << " | after Count:";
    for (int i = s.count; i < last; ++i) {
      *os << " " << s.words[static_cast<size_t>(i)];
    }
  }
  *os << "]";
}

inline void PrintTo(const HistoryRecord& r, std::ostream* os) {
  *os << "{Input ";
  PrintTo(r.input, os);
  *os << ", Response ";
  PrintTo(r.response, os);
  *os << ", ResponseID " << r.response_id << ", Rating "
      << static_cast<int>(r.rating) << ", Alternate ";
  PrintTo(r.alternate, os);
  *os << "}";
}

inline void PrintTo(const RuleRecord& r, std::ostream* os) {
  *os << "{Pattern ";
  PrintTo(r.pattern, os);
  *os << ", Template ";
  PrintTo(r.response_template, os);
  *os << ", Strength " << r.strength << "}";
}

}  // namespace orvanel

namespace orvanel::testing {

inline HistoryRecord MakeHistoryRecord(const Sentence& input,
                                       const Sentence& response, uint8_t rating,
                                       const Sentence& alternate = Sentence{},
                                       int32_t response_id = 0) {
  HistoryRecord rec;
  rec.input = input;
  rec.response = response;
  rec.response_id = response_id;
  rec.rating = rating;
  rec.alternate = alternate;
  return rec;
}

inline RuleRecord MakeRule(const Sentence& pattern, const Sentence& templ,
                           int32_t strength) {
  RuleRecord rule;
  rule.pattern = pattern;
  rule.response_template = templ;
  rule.strength = strength;
  return rule;
}

// A sentence that claims `count` words, as only a damaged file holds one:
// the 30 stored ids are `id`, and the count byte says `count`.
inline Sentence DamagedSentence(uint8_t count, int16_t id) {
  Sentence s;
  s.count = count;
  s.words.fill(id);
  return s;
}

// Writes "orvanel.ars" holding `rules`, followed by `tail` (for example the
// bytes of a partial record).
inline void WriteRulesFile(const TempDir& dir,
                           const std::vector<RuleRecord>& rules,
                           const std::vector<unsigned char>& tail = {}) {
  std::vector<unsigned char> bytes = EncodeRules(rules);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  dir.WriteBytes("orvanel.ars", bytes);
}

// The whole records of "orvanel.ars"; a trailing partial record is ignored.
inline std::vector<RuleRecord> ReadRulesFile(const TempDir& dir) {
  return DecodeRules(dir.ReadBytes("orvanel.ars"));
}

// The bytes of a dictionary file that stores `count` and, from id 1 on,
// `words`, each entry a length byte and its characters padded with zeros.
inline std::vector<unsigned char> DictionaryFileBytes(
    uint16_t count, const std::vector<std::string>& words) {
  std::vector<unsigned char> bytes(2 + 5000 * 21, 0);
  bytes[0] = static_cast<unsigned char>(count & 0xFF);
  bytes[1] = static_cast<unsigned char>(count >> 8);
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t at = 2 + 21 * i;
    bytes[at] = static_cast<unsigned char>(words[i].size());
    for (size_t c = 0; c < words[i].size() && c < 20; ++c) {
      bytes[at + 1 + c] = static_cast<unsigned char>(words[i][c]);
    }
  }
  return bytes;
}

inline bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

// Installs an I/O fault hook for the life of the object and removes it
// afterwards, so that a failing test cannot leave it behind.
class ScopedIoFaultHook {
 public:
  explicit ScopedIoFaultHook(IoFaultHook hook) {
    SetIoFaultHook(std::move(hook));
  }
  ~ScopedIoFaultHook() { SetIoFaultHook({}); }
  ScopedIoFaultHook(const ScopedIoFaultHook&) = delete;
  ScopedIoFaultHook& operator=(const ScopedIoFaultHook&) = delete;
};

// Fails every `operation` on a file whose path ends in `file_suffix`.
class ScopedIoFault : public ScopedIoFaultHook {
 public:
  ScopedIoFault(std::string file_suffix, std::string operation)
      : ScopedIoFaultHook([file_suffix = std::move(file_suffix),
                           operation = std::move(operation)](
                              const std::string& path, const std::string& op) {
          return op == operation && EndsWith(path, file_suffix);
        }) {}
};

// Sets the brain's stop request when the rules file sees its n-th write
// (the write itself goes through), so a Think stops at a chosen moment.
class StopAtWrite : public ScopedIoFaultHook {
 public:
  StopAtWrite(Brain& brain, int n)
      : ScopedIoFaultHook([&brain, n, writes = std::make_shared<int>(0)](
                              const std::string& path, const std::string& op) {
          if (op == "write" && EndsWith(path, "orvanel.ars") &&
              ++*writes == n) {
            brain.stop_flag() = true;
          }
          return false;
        }) {}
};

// Lets every operation through and counts them by (file name, operation),
// the file name being the last part of the path ("orvanel.hst").
class IoOperationCounter {
 public:
  int Count(const std::string& name, const std::string& op) const {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find({name, op});
    return found == counts_.end() ? 0 : found->second;
  }

  // Every operation on a file whose name starts with `name_prefix`.
  int CountAll(const std::string& name_prefix) const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [key, count] : counts_) {
      if (key.first.rfind(name_prefix, 0) == 0) total += count;
    }
    return total;
  }

  // "<file name> <operation>" for every operation, in order.
  std::vector<std::string> Log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }

  void Reset() {
    std::lock_guard lock(mutex_);
    counts_.clear();
    log_.clear();
  }

 private:
  bool Record(const std::string& path, const std::string& op) {
    const size_t slash = path.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? path : path.substr(slash + 1);
    std::lock_guard lock(mutex_);
    ++counts_[{name, op}];
    log_.push_back(name + " " + op);
    return false;
  }

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, int> counts_;
  std::vector<std::string> log_;
  // Last, so that it is removed before the counts it writes to.
  ScopedIoFaultHook hook_{
      [this](const std::string& path, const std::string& op) {
        return Record(path, op);
      }};
};

// Runs `body` in a child process as the unprivileged user "nobody" and
// returns its exit status (-1 when that cannot be done). Tests run as root,
// for whom permission bits bind nothing; as nobody they do.
inline int RunAsNobody(const std::function<int()>& body) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_BRAIN_TEST_UTIL_H_
