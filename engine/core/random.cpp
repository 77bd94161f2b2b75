#include "engine/core/random.h"

#include <limits>
#include <random>
#include <sstream>

namespace engine {
namespace {

std::mt19937& Generator() {
    static std::mt19937 generator(12345u);
    return generator;
}

}  // namespace

void Random::Seed(std::uint32_t seed) { Generator().seed(seed); }

int Random::Range(int minimum, int maximum) {
    if (maximum <= minimum) return minimum;
    std::uniform_int_distribution<int> distribution(minimum, maximum - 1);
    return distribution(Generator());
}

std::int64_t Random::Range64(std::int64_t minimum, std::int64_t maximum) {
    if (maximum <= minimum) return minimum;
    constexpr std::int64_t low = std::numeric_limits<int>::min();
    constexpr std::int64_t high = std::numeric_limits<int>::max();
    if (minimum >= low && maximum <= high) return Range(static_cast<int>(minimum), static_cast<int>(maximum));
    std::uniform_int_distribution<std::int64_t> distribution(minimum, maximum - 1);
    return distribution(Generator());
}

float Random::Range(float minimum, float maximum) {
    if (maximum <= minimum) return minimum;
    // Draw on a grid that includes both ends: uniform_real_distribution excludes the top.
    constexpr std::uint32_t steps = 1u << 24;
    std::uniform_int_distribution<std::uint32_t> distribution(0, steps);
    const float fraction = static_cast<float>(distribution(Generator())) / static_cast<float>(steps);
    return minimum + (maximum - minimum) * fraction;
}

float Random::Value() { return Range(0.0f, 1.0f); }

// The standard library writes a generator's state as its words and position in text, and reads it back.
std::vector<std::uint32_t> Random::State() {
    std::stringstream text;
    text << Generator();
    std::vector<std::uint32_t> words;
    words.reserve(kStateWords);
    std::uint64_t word = 0;
    while (text >> word) words.push_back(static_cast<std::uint32_t>(word));
    return words;
}

bool Random::SetState(const std::vector<std::uint32_t>& words) {
    if (words.size() != kStateWords || words.back() > 624u) return false;
    std::stringstream text;
    for (std::uint32_t word : words) text << word << ' ';
    std::mt19937 restored;
    text >> restored;
    if (text.fail()) return false;
    Generator() = restored;
    return true;
}

}  // namespace engine
