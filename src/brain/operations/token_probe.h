// TokenProbe: what a text will yield, without touching the real dictionary.
//
// "import" must know before it changes anything whether every line's input
// and response yield a token, and afterwards which new words a full
// dictionary dropped. Rather than copy the tokenizer's rules, the probe
// runs the brain's own TextToSentence on a scratch brain that has no
// theorizers and never loads or saves a file, and reads the tokens back
// from its dictionary. The scratch dictionary is renewed before it could
// fill up, so the probe never drops a token itself.
#ifndef ORVANEL_BRAIN_OPERATIONS_TOKEN_PROBE_H_
#define ORVANEL_BRAIN_OPERATIONS_TOKEN_PROBE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brain.h"

namespace orvanel {

class TokenProbe {
 public:
  TokenProbe();
  ~TokenProbe();

  TokenProbe(const TokenProbe&) = delete;
  TokenProbe& operator=(const TokenProbe&) = delete;

  // Returns the tokens TextToSentence takes from `text`, in order: at most
  // 30, each cut to 20 characters, repeats kept.
  std::vector<std::string> Tokens(std::string_view text);

 private:
  std::unique_ptr<Brain> scratch_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_TOKEN_PROBE_H_
