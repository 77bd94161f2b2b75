// The diamond balance: one integer under "diamonds" in the obscuring store.
// Every change is written to disk at once and shown by the shop. The balance
// never goes below 0 nor past the largest integer, and a value that does not
// authenticate (hand-edited, copied from another profile) reads as 0.
#pragma once

#include <cstdint>
#include <functional>

namespace brickvolley {

class DiamondWallet {
public:
    static constexpr const char* kKey = "diamonds";

    /// The balance, 0 when absent or unreadable.
    static std::int32_t Balance();
    /// Adds `amount` (at least 0), saves and refreshes the shop; stops at the largest integer. What
    /// `alongside` sets goes into the same commit.
    static void Add(std::int32_t amount, const std::function<void()>& alongside = {});
    /// Takes `cost` when the balance holds it: records what it pays for (`purchase`, which sets the
    /// preferences it buys), saves both in one commit, refreshes the shop and answers true.
    /// With too little it changes nothing, does not call `purchase` and answers false.
    static bool Spend(std::int32_t cost, const std::function<void()>& purchase = {});

private:
    static void Store(std::int32_t balance, const std::function<void()>& alongside);
};

}  // namespace brickvolley
