#include "flow/diamond_wallet.h"

#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/store/preferences.h"
#include "flow/shop.h"

namespace brickvolley {

std::int32_t DiamondWallet::Balance() {
    const std::int32_t stored = engine::Preferences::Obscured().GetInt(kKey);
    if (stored < 0) {
        // Spending never goes below 0; a negative balance can only come from outside the game.
        engine::log::Warn("diamond balance " + std::to_string(stored) + " is below 0; reading it as 0");
        return 0;
    }
    return stored;
}

void DiamondWallet::Add(std::int32_t amount, const std::function<void()>& alongside) {
    if (amount <= 0) return;
    const std::int32_t balance = Balance();
    const std::int32_t room = std::numeric_limits<std::int32_t>::max() - balance;
    Store(amount > room ? std::numeric_limits<std::int32_t>::max() : balance + amount, alongside);
}

bool DiamondWallet::Spend(std::int32_t cost, const std::function<void()>& purchase) {
    const std::int32_t balance = Balance();
    if (cost < 0 || balance < cost) return false;
    Store(balance - cost, purchase);
    return true;
}

void DiamondWallet::Store(std::int32_t balance, const std::function<void()>& alongside) {
    engine::Preferences::Obscured().SetInt(kKey, balance);
    // What the diamonds pay for goes into the same commit: a crash never keeps one without the other.
    if (alongside) alongside();
    // On its way to the disk at once, without the frame waiting for it.
    engine::Preferences::SaveInBackground();
    if (Shop* shop = Shop::instance.get()) shop->UpdateUses();
}

}  // namespace brickvolley
