#include "json_output.h"

#include <cstdio>
#include <string>

namespace orvanel::cli {

Json WordIds(const TSentence& s) {
  Json ids = Json::array();
  for (int i = 0; i < UsedWords(s); ++i) ids.push_back(s.Words[i]);
  return ids;
}

Json SentenceJson(const TOrvanelBrain& brain, const TSentence& s,
                  SentenceRole role) {
  return {{"words", WordIds(s)}, {"text", RenderForListing(brain, s, role)}};
}

std::string JsonText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void PrintJson(const Json& value) {
  const std::string text = JsonText(value);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace orvanel::cli
