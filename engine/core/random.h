// The one seeded random generator of the game, so that a headless run is
// fully determined by its seed and its input script.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    /// Restarts the sequence from this seed.
    static void Seed(std::uint32_t seed);
    /// Integer in [minimum, maximum): the top is exclusive; returns minimum when the range is empty.
    static int Range(int minimum, int maximum);
    /// Float in [minimum, maximum], both ends included.
    static float Range(float minimum, float maximum);
    /// Float in [0, 1].
    static float Value();
};

}  // namespace engine
