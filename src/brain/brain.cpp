/*
 * Picks the current response by polling the theorizers, and runs their offline step in turn.
 * Answering leaves the reasons in explanation_, whose entries point back into theorizers_ by
 * position, so a later call can fetch the answers that were skipped. That call relies on the state
 * each theorizer kept from its last Consider. Thinking shares an atomic stop flag and a progress
 * record with the theorizers and sums up the run in last_think_.
 */
#include "brain.h"

#include <chrono>
#include <utility>

#include "history/shared_history_scan.h"
#include "theory_registry.h"
#include "util/errors.h"
#include "util/random.h"

namespace orvanel {

namespace {

Brain::TheorizerList MakeStandardTheorizers(Brain& brain) {
  return MakeRegisteredTheories(brain.theory_context());
}

}  // namespace

Brain::Brain(std::string directory)
    : Brain(std::move(directory), MakeStandardTheorizers) {}

Brain::Brain(std::string directory, const TheorizerFactory& make_theorizers)
    : files_(DataFileNames::In(directory)) {
  // Runs in the body because the factory needs context_, which exists only once every member is
  // built. An empty function leaves the brain without theorizers.
  if (make_theorizers) theorizers_ = make_theorizers(*this);
}

Brain::~Brain() = default;

void Brain::BestResponse(const Sentence& input) {
  response_ = Sentence{};
  surety_ = kNoSurety;
  response_id_ = 0;
  // Nothing writes the files until this returns, so the theories may share
  // one read of the history.
  const SharedHistoryScan shared_scan(context_.shared_scan_slot());
  explanation_ = ResponseExplanation{};
  explanation_.kind = ResponseExplanation::Kind::kBest;

  for (size_t i = 0; i < theorizers_.size(); ++i) {
    Theorizer& theorizer = *theorizers_[i];
    theorizer.Consider(input);
    TheoryAnswer& seen = explanation_.theories.emplace_back();
    seen.position = i;
    seen.name = theorizer.ShortName();
    seen.surety = theorizer.surety();
    seen.id = theorizer.id();
    // Strictly greater, so an equal surety does not take the lead here. With sureties 5, 9, 9,
    // positions 0 and 1 are asked for a response and position 2 is not; tied becomes {1, 2}, and a
    // draw of 1 keeps position 2, which is asked only then.
    if (seen.surety > surety_) {
      surety_ = theorizer.surety();
      response_ = theorizer.Response();
      response_id_ = theorizer.id();
      seen.answer = response_;
      seen.id = response_id_;
    }
  }
  if (surety_ != kNoSurety) {
    // Every theorizer that reached the best surety gets an equal chance.
    for (size_t i = 0; i < theorizers_.size(); ++i) {
      if (theorizers_[i]->surety() == surety_) {
        explanation_.tied.push_back(i);
      }
    }
    const size_t kept = explanation_.tied[static_cast<size_t>(
        Random(static_cast<int32_t>(explanation_.tied.size())))];
    Theorizer& chosen = *theorizers_[kept];
    response_ = chosen.Response();
    response_id_ = chosen.id();
    explanation_.theories[kept].answer = response_;
    explanation_.theories[kept].id = response_id_;
    explanation_.kept = kept;
  }
  // Set last, so an error thrown above leaves it false and CompleteExplanation does nothing.
  explanation_.finished = true;
}

void Brain::CompleteExplanation() {
  if (explanation_.kind != ResponseExplanation::Kind::kBest ||
      !explanation_.finished) {
    return;
  }
  for (TheoryAnswer& seen : explanation_.theories) {
    if (seen.answer) continue;
    Theorizer& theorizer = *theorizers_[seen.position];
    seen.answer = theorizer.Response();
    seen.id = theorizer.id();
  }
}

void Brain::WildResponse() {
  response_ = Sentence{};
  surety_ = kNoSurety;
  response_id_ = 0;
  explanation_ = ResponseExplanation{};
  explanation_.kind = ResponseExplanation::Kind::kWild;
  if (!theorizers_.empty()) {
    Randomize();
    const auto drawn =
        static_cast<size_t>(Random(static_cast<int32_t>(theorizers_.size())));
    Theorizer& chosen = *theorizers_[drawn];
    surety_ = chosen.surety();
    response_ = chosen.Response();
    response_id_ = chosen.id();
    TheoryAnswer& seen = explanation_.theories.emplace_back();
    seen.position = drawn;
    seen.name = chosen.ShortName();
    seen.surety = surety_;
    seen.id = response_id_;
    seen.answer = response_;
    // Indexes explanation_.theories, which holds one entry here; the place in the registry is in
    // that entry's position.
    explanation_.kept = 0;
  }
  explanation_.finished = true;
}

void Brain::Think() {
  const auto started = std::chrono::steady_clock::now();
  ThinkReport report;
  const auto record = [&](ThinkReport::End end) {
    const ThinkProgress::Snapshot progress = progress_.Read();
    report.end = end;
    report.counts = progress.counts;
    report.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    last_think_ = report;
  };
  bool stopped = false;
  try {
    // Thrown inside the try, so a refused run is also recorded as kFailed.
    if (!write_refusal_.empty()) {
      throw IoError(write_refusal_ + "; the rules were not changed");
    }
    stopped = ThinkInTurn();
  } catch (...) {
    record(ThinkReport::End::kFailed);
    throw;
  }
  // A theorizer that stops on the request leaves its phase open and the
  // flag set; one that finished its phase closed it, so a request that came
  // after the last of the work stopped nothing.
  if (stop_flag().load() && progress_.Read().InPhase()) stopped = true;
  record(stopped ? ThinkReport::End::kStopped : ThinkReport::End::kFinished);
}

bool Brain::ThinkInTurn() {
  progress_.Reset();
  if (stop_flag().exchange(false)) return true;
  for (const auto& theorizer : theorizers_) {
    // The exchange tests and clears in one step, so no request slips in between. A theorizer that
    // returns early with the flag still set is noticed here before the next one starts.
    if (stop_flag().exchange(false)) return true;
    theorizer->Think();
  }
  return false;
}

}  // namespace orvanel
