/*
 * Serves random draws and wall-clock time, from an installed source if there is one and from the
 * system otherwise. The three sources live in function-local statics, shared by the whole program.
 * Installing an empty function restores the default, which is how both reset methods work.
 */
#include "engine/base/Random.h"

#include <stdlib.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>

namespace engine {

namespace {

// Built on first use, so a setter may run during static initialisation of another file.
std::function<uint32_t()>& arc4Source() {
    static std::function<uint32_t()> source;
    return source;
}

std::function<long()>& lrandSource() {
    static std::function<long()> source;
    return source;
}

std::function<int64_t()>& wallClock() {
    static std::function<int64_t()> source;
    return source;
}

}  // namespace

uint32_t Random::arc4random() {
    if (auto& source = arc4Source()) return source();
    return ::arc4random();
}

uint32_t Random::arc4randomUniform(uint32_t upperBound) {
    if (upperBound == 0) return 0;
    if (arc4Source()) {
        // Rejection sampling keeps the draw unbiased with an injected source too.
        uint32_t minimum = (0u - upperBound) % upperBound;
        // For upperBound 10, minimum is 4294967286 % 10 = 6. That leaves 4294967290 accepted
        // values, a multiple of 10, so each remainder is equally likely. The loop ends once the
        // source yields a value of at least minimum.
        for (;;) {
            uint32_t r = arc4Source()();
            if (r >= minimum) return r % upperBound;
        }
    }
    return ::arc4random_uniform(upperBound);
}

long Random::lrand48() {
    if (auto& source = lrandSource()) return source();
    return ::lrand48();
}

void Random::setArc4Source(std::function<uint32_t()> source) {
    arc4Source() = std::move(source);
}
void Random::setLrand48Source(std::function<long()> source) {
    lrandSource() = std::move(source);
}

void Random::seedForTests(uint64_t seed) {
    // Both halves of the seed are folded into 32 bits. The engine is held by shared_ptr because
    // copies of a std::function copy the lambda, and those copies must advance one sequence.
    auto engine32 = std::make_shared<std::mt19937>(static_cast<uint32_t>(seed ^ (seed >> 32)));
    arc4Source() = [engine32] { return static_cast<uint32_t>((*engine32)()); };
    // The 48-bit linear congruential sequence of lrand48, with the seed placed as srand48 would.
    auto state = std::make_shared<uint64_t>(((seed & 0xffffffffULL) << 16) | 0x330eULL);
    lrandSource() = [state] {
        *state = (*state * 0x5deece66dULL + 0xbULL) & ((1ULL << 48) - 1);
        // Dropping 17 of the 48 state bits leaves the top 31, hence a value below 2^31.
        return static_cast<long>(*state >> 17);
    };
}

void Random::resetSources() {
    arc4Source() = nullptr;
    lrandSource() = nullptr;
}

int64_t Clock::nowNanos() {
    if (auto& source = wallClock()) return source();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Clock::setWallClock(std::function<int64_t()> source) {
    wallClock() = std::move(source);
}
void Clock::resetWallClock() {
    wallClock() = nullptr;
}

}  // namespace engine
