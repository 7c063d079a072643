// Adding one exchange to the history the way "Add To History" does.
//
// The window tokenises its input, response and alternate boxes, in that
// order (so new words get their ids in that order and stay in the
// dictionary whatever follows), and adds the record only when the input and
// the response each yield at least one word; otherwise it says
// kAddRefusal. "add" and "chat" follow the same steps.
#ifndef ORVANEL_TOOLS_ADD_TO_HISTORY_H_
#define ORVANEL_TOOLS_ADD_TO_HISTORY_H_

#include <cstdint>
#include <string_view>

#include "brain.h"
#include "records.h"

namespace orvanel::cli {

inline constexpr const char* kAddRefusal =
    "Will only add to history if valid input and response";

// Tokenises the three texts in the window's order and returns the record.
THistoryRec MakeHistoryRec(TOrvanelBrain& brain, std::string_view input,
                           std::string_view response,
                           std::string_view alternate, uint8_t rating,
                           int32_t response_id);

// True when the window would add `rec`: its input and response hold words.
inline bool IsAddable(const THistoryRec& rec) {
  return rec.Input.Count > 0 && rec.Response.Count > 0;
}

// Appends `rec` to the brain's history and returns its index. The brain
// absorbs write failures, so the count is asked again afterwards; raises
// CommandError when the record did not arrive.
int32_t AppendRecord(TOrvanelBrain& brain, const THistoryRec& rec);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_ADD_TO_HISTORY_H_
