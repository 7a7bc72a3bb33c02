#pragma once
// The loopback server's switches that tests and the demo may change while it runs: the review answer, the
// policy version it announces and the words its forbidden-word check flags. Plain value, kept by the game
// API under its state lock.
#include <string>
#include <vector>

namespace loopback {

struct GameOptions {
    bool review = false;
    std::string policyVersion = "1";
    std::vector<std::string> ngWords;
};

}  // namespace loopback
