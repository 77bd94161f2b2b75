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

std::uint64_t Draw() { return static_cast<std::uint64_t>(Generator()()); }

// A seed must give the same run whatever standard library the game was built with (the page's is not the
// desktop's), and std::uniform_int_distribution's scaling is each library's own. This is the scaling GCC's
// library does for a 32-bit generator, so seeded desktop runs draw exactly what they drew before: a draw in
// [0, range) by multiplying and rejecting the few that would favour the low values (Lemire 2019).
std::uint64_t Below(std::uint32_t range) {
    std::uint64_t product = Draw() * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = Draw() * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return product >> 32;
}

// A draw in [0, span]; spans wider than the generator's 32 bits are made of two draws, rejecting wraparounds.
std::uint64_t UpTo(std::uint64_t span) {
    constexpr std::uint64_t kGeneratorSpan = std::numeric_limits<std::uint32_t>::max();
    if (span < kGeneratorSpan) return Below(static_cast<std::uint32_t>(span + 1));
    if (span == kGeneratorSpan) return Draw();
    std::uint64_t result = 0;
    std::uint64_t high = 0;
    do {
        high = (kGeneratorSpan + 1) * UpTo(span / (kGeneratorSpan + 1));
        result = high + Draw();
    } while (result > span || result < high);
    return result;
}

}  // namespace

void Random::Seed(std::uint32_t seed) { Generator().seed(seed); }

int Random::Range(int minimum, int maximum) {
    if (maximum <= minimum) return minimum;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maximum) - 1 - minimum);
    return static_cast<int>(minimum + static_cast<std::int64_t>(UpTo(span)));
}

std::int64_t Random::Range64(std::int64_t minimum, std::int64_t maximum) {
    if (maximum <= minimum) return minimum;
    // Unsigned arithmetic: the span of the widest range does not fit a signed integer.
    const std::uint64_t span = static_cast<std::uint64_t>(maximum) - 1u - static_cast<std::uint64_t>(minimum);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(minimum) + UpTo(span));
}

float Random::Range(float minimum, float maximum) {
    if (maximum <= minimum) return minimum;
    // Draw on a grid that includes both ends: a real distribution would exclude the top.
    constexpr std::uint32_t steps = 1u << 24;
    const float fraction = static_cast<float>(UpTo(steps)) / static_cast<float>(steps);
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
