// The process-wide pseudo-random generator.
//
// Every random draw in Orvanel (the random theory's sentences and sureties,
// the tie-break of Best Response, the theorizer of Wild Response) comes from
// this one generator. It is safe to call from several threads; draws are
// serialised by a lock.
//
// Randomize() re-seeds it. In normal use the seed comes from a
// high-resolution clock mixed with a call counter, so two re-seeds in quick
// succession never repeat each other's draws. Tests call SeedRandom() to
// make every later Randomize() derive its seed from a fixed sequence, which
// makes whole runs repeatable.
//
// A run that must neither disturb nor be disturbed by the rest of the
// process (an evaluation's scratch brain, on a window's worker thread while
// the user goes on chatting) draws from a RandomStream of its own instead:
// while a DrawFrom lives on a thread, that thread's draws and re-seeds go to
// the stream, always repeatably, and every other thread keeps drawing from
// the process's generator.
#ifndef ORVANEL_BRAIN_UTIL_RANDOM_H_
#define ORVANEL_BRAIN_UTIL_RANDOM_H_

#include <cstdint>
#include <memory>
#include <optional>

namespace orvanel {

// Re-seeds the generator (from the clock, or from the fixed sequence after
// SeedRandom).
void Randomize();

// Returns a uniform integer from 0 to n - 1; returns 0 for n <= 0.
int32_t Random(int32_t n);

// Switches to repeatable seeding: seeds the generator from `seed`, and makes
// each later Randomize() take the next seed of a sequence fixed by `seed`.
void SeedRandom(uint64_t seed);

// The seed of the last SeedRandom, or none under clock seeding: a run that
// must repeat itself (an evaluation's replay) seeds again with it.
std::optional<uint64_t> RandomSeed();

// Switches back to clock seeding and re-seeds from the clock.
void UseClockSeeding();

namespace random_internal {
struct Generator;
}

// A generator of its own, seeded from `seed` and re-seeded by Randomize()
// from a sequence fixed by it, as after SeedRandom(seed): two streams of one
// seed, drawn from alike, give the same numbers.
class RandomStream {
 public:
  explicit RandomStream(uint64_t seed);
  ~RandomStream();
  RandomStream(const RandomStream&) = delete;
  RandomStream& operator=(const RandomStream&) = delete;

 private:
  friend class DrawFrom;
  std::unique_ptr<random_internal::Generator> generator_;
};

// Makes the calling thread draw from `stream` until it is destroyed, then
// from what it drew from before. Several threads may draw from one stream
// (draws are serialised); the stream must outlive every DrawFrom on it.
class DrawFrom {
 public:
  explicit DrawFrom(RandomStream& stream);
  ~DrawFrom();
  DrawFrom(const DrawFrom&) = delete;
  DrawFrom& operator=(const DrawFrom&) = delete;

 private:
  random_internal::Generator* previous_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_RANDOM_H_
