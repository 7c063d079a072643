#include "operations/token_probe.h"

#include "records/dictionary.h"
#include "records/sentence.h"

namespace orvanel {

namespace {

std::unique_ptr<Brain> MakeScratchBrain() {
  return std::make_unique<Brain>("", Brain::TheorizerFactory{});
}

}  // namespace

TokenProbe::TokenProbe() : scratch_(MakeScratchBrain()) {}

TokenProbe::~TokenProbe() = default;

std::vector<std::string> TokenProbe::Tokens(std::string_view text) {
  // One text adds at most 30 words; renewing before that could overflow
  // keeps every token in the scratch dictionary.
  if (scratch_->word_count() > kMaxDictionaryWords - kMaxWords) {
    scratch_ = MakeScratchBrain();
  }
  const Sentence sentence = scratch_->TextToSentence(text);
  std::vector<std::string> tokens;
  tokens.reserve(sentence.count);
  for (int i = 1; i <= sentence.count; ++i) {
    tokens.emplace_back(scratch_->WordText(sentence.Word(i)));
  }
  return tokens;
}

}  // namespace orvanel
