// The one seeded random generator of the game, so that a headless run is
// fully determined by its seed and its input script.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class Random {
public:
    /// Restarts the sequence from this seed.
    static void Seed(std::uint32_t seed);
    /// Integer in [minimum, maximum): the top is exclusive; returns minimum when the range is empty.
    static int Range(int minimum, int maximum);
    /// The same for a range wider than an int (a sum of two weights): the draw is Range's whenever the
    /// ends fit in an int, so seeded runs come out as they always did.
    static std::int64_t Range64(std::int64_t minimum, std::int64_t maximum);
    /// Float in [minimum, maximum], both ends included.
    static float Range(float minimum, float maximum);
    /// Float in [0, 1].
    static float Value();
    /// The generator's whole state, so a recorded run can start again from the same draws.
    static std::vector<std::uint32_t> State();
    /// Restores a State(); false (and nothing changed) when the words are not a generator's state.
    static bool SetState(const std::vector<std::uint32_t>& words);
    /// How many words State() holds.
    static constexpr std::size_t kStateWords = 625;
};

}  // namespace engine
