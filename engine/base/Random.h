#pragma once
// The program's random sources and wall clock behind one seam, so tests and replays can pin them.
// Main thread only for the setters; the draws are as thread-safe as the sources installed.
#include <cstdint>
#include <functional>

namespace engine {

class Random {
public:
    // A uniformly random 32-bit value in the manner of arc4random(); default: the system's.
    static uint32_t arc4random();
    // A value in [0, upperBound) in the manner of arc4random_uniform(); 0 when upperBound is 0.
    static uint32_t arc4randomUniform(uint32_t upperBound);
    // The next value in [0, 2^31) of an lrand48()-style sequence; default: the C library's own
    // sequence, which the program never seeds.
    static long lrand48();

    static void setArc4Source(std::function<uint32_t()> source);
    static void setLrand48Source(std::function<long()> source);
    // Pins both sources to deterministic sequences derived from seed (for tests and replays).
    static void seedForTests(uint64_t seed);
    static void resetSources();
};

class Clock {
public:
    // Wall-clock time in nanoseconds since the epoch; default: the system clock.
    static int64_t nowNanos();
    static void setWallClock(std::function<int64_t()> source);
    static void resetWallClock();
};

}  // namespace engine
