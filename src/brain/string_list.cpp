#include "string_list.h"

#include <utility>

#include "errors.h"

namespace orvanel {

std::string StringList::Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

int StringList::Add(std::string text) {
  const int index = Count();
  first_index_.try_emplace(Fold(text), index);
  items_.push_back(std::move(text));
  return index;
}

void StringList::Clear() {
  items_.clear();
  first_index_.clear();
}

const std::string& StringList::operator[](int index) const {
  if (index < 0 || index >= Count()) {
    ThrowOutOfRange("string list index", index, 0, Count() - 1);
  }
  return items_[static_cast<size_t>(index)];
}

int StringList::IndexOf(std::string_view text) const {
  const auto found = first_index_.find(Fold(text));
  return found == first_index_.end() ? -1 : found->second;
}

}  // namespace orvanel
