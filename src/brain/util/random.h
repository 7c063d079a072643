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
#ifndef ORVANEL_BRAIN_UTIL_RANDOM_H_
#define ORVANEL_BRAIN_UTIL_RANDOM_H_

#include <cstdint>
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

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_RANDOM_H_
