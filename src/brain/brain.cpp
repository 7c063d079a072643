#include "brain.h"

#include <utility>

#include "arules_theory.h"
#include "fuzzy_matcher_theory.h"
#include "random.h"
#include "random_theory.h"
#include "shared_history_scan.h"

namespace orvanel {

namespace {

std::string InDirectory(const std::string& directory, const char* name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

TOrvanelBrain::TheorizerList MakeStandardTheorizers(TOrvanelBrain& brain) {
  TOrvanelBrain::TheorizerList list;
  list.push_back(std::make_unique<TRandomTheory>(brain));
  list.push_back(std::make_unique<TFuzzyMatcherTheory>(brain));
  list.push_back(std::make_unique<TFuzzyMatcher2Theory>(brain));
  list.push_back(std::make_unique<TARulesTheory>(brain));
  return list;
}

}  // namespace

TOrvanelBrain::TOrvanelBrain(std::string directory)
    : TOrvanelBrain(std::move(directory), MakeStandardTheorizers) {}

TOrvanelBrain::TOrvanelBrain(std::string directory,
                             const TheorizerFactory& make_theorizers)
    : dict_file_name_(InDirectory(directory, "orvanel.dic")),
      history_file_name_(InDirectory(directory, "orvanel.hst")),
      rules_file_name_(InDirectory(directory, "orvanel.ars")) {
  if (make_theorizers) theorizers_ = make_theorizers(*this);
}

TOrvanelBrain::~TOrvanelBrain() = default;

void TOrvanelBrain::BestResponse(const TSentence& input) {
  response_ = TSentence{};
  surety_ = kNoSurety;
  response_id_ = 0;
  // Nothing writes the files until this returns, so the theories may share
  // one read of the history.
  const SharedHistoryScan shared_scan(*this);
  if (theorizers_.empty()) return;

  for (const auto& theorizer : theorizers_) {
    theorizer->Consider(input);
    if (theorizer->GetSurety() > surety_) {
      surety_ = theorizer->GetSurety();
      response_ = theorizer->GetResponse();
      response_id_ = theorizer->ID;
    }
  }
  if (surety_ == kNoSurety) return;

  // Every theorizer that reached the best surety gets an equal chance.
  std::vector<TTheorizer*> tied;
  for (const auto& theorizer : theorizers_) {
    if (theorizer->GetSurety() == surety_) tied.push_back(theorizer.get());
  }
  TTheorizer* chosen = tied[static_cast<size_t>(
      Random(static_cast<int32_t>(tied.size())))];
  response_ = chosen->GetResponse();
  response_id_ = chosen->ID;
}

void TOrvanelBrain::WildResponse() {
  response_ = TSentence{};
  surety_ = kNoSurety;
  response_id_ = 0;
  if (theorizers_.empty()) return;

  Randomize();
  TTheorizer& chosen = *theorizers_[static_cast<size_t>(
      Random(static_cast<int32_t>(theorizers_.size())))];
  surety_ = chosen.GetSurety();
  response_ = chosen.GetResponse();
  response_id_ = chosen.ID;
}

void TOrvanelBrain::Think() {
  progress_.Reset();
  if (StopThinking.exchange(false)) return;
  for (const auto& theorizer : theorizers_) {
    if (StopThinking.exchange(false)) return;
    theorizer->Think();
  }
}

}  // namespace orvanel
