#include "util/random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace orvanel {

namespace random_internal {

// splitmix64: spreads a counter or clock reading over all 64 bits, so that
// neighbouring seeds give unrelated generator states.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

struct Generator {
  std::mutex mutex;
  std::mt19937_64 engine{Mix(static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()))};
  bool repeatable = false;
  uint64_t seed = 0;      // the SeedRandom seed, while repeatable
  uint64_t sequence = 0;  // next seed source for Randomize()
  uint64_t calls = 0;     // mixed into clock seeds
};

}  // namespace random_internal

namespace {

using random_internal::Generator;
using random_internal::Mix;

// The stream this thread draws from instead of the process's, or null.
thread_local Generator* this_threads_stream = nullptr;

Generator& TheGenerator() {
  static Generator generator;
  return generator;
}

// The generator the calling thread draws from.
Generator& Current() {
  return this_threads_stream != nullptr ? *this_threads_stream : TheGenerator();
}

void Seed(Generator& g, uint64_t seed) {
  g.repeatable = true;
  g.seed = seed;
  g.sequence = Mix(seed);
  g.engine.seed(Mix(seed ^ 0x5EEDull));
}

void ReseedLocked(Generator& g) {
  ++g.calls;
  if (g.repeatable) {
    g.engine.seed(Mix(g.sequence++));
    return;
  }
  const auto ticks = static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  g.engine.seed(Mix(ticks ^ Mix(g.calls)));
}

}  // namespace

void Randomize() {
  Generator& g = Current();
  std::lock_guard lock(g.mutex);
  ReseedLocked(g);
}

int32_t Random(int32_t n) {
  if (n <= 0) return 0;
  Generator& g = Current();
  std::lock_guard lock(g.mutex);
  std::uniform_int_distribution<int32_t> draw(0, n - 1);
  return draw(g.engine);
}

void SeedRandom(uint64_t seed) {
  Generator& g = TheGenerator();
  std::lock_guard lock(g.mutex);
  Seed(g, seed);
}

std::optional<uint64_t> RandomSeed() {
  Generator& g = TheGenerator();
  std::lock_guard lock(g.mutex);
  if (!g.repeatable) return std::nullopt;
  return g.seed;
}

void UseClockSeeding() {
  Generator& g = TheGenerator();
  std::lock_guard lock(g.mutex);
  g.repeatable = false;
  ReseedLocked(g);
}

RandomStream::RandomStream(uint64_t seed)
    : generator_(std::make_unique<Generator>()) {
  Seed(*generator_, seed);
}

RandomStream::~RandomStream() = default;

DrawFrom::DrawFrom(RandomStream& stream) : previous_(this_threads_stream) {
  this_threads_stream = stream.generator_.get();
}

DrawFrom::~DrawFrom() { this_threads_stream = previous_; }

}  // namespace orvanel
