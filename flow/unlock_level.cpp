#include "flow/unlock_level.h"

#include <memory>

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/tween.h"
#include "engine/store/preferences.h"
#include "engine/ui/rect_transform.h"
#include "flow/content.h"
#include "flow/control_continue.h"
#include "flow/diamond_wallet.h"
#include "flow/no_diamonds.h"
#include "flow/no_internet.h"
#include "flow/popup_window.h"
#include "flow/shop.h"
#include "flow/select_level.h"
#include "game/data_string.h"

namespace brickvolley {
namespace {

// Far enough that the list wraps every row on the way out and back.
constexpr float kRedrawDistance = 10000.0f;

void MoveContentBy(engine::GameObject& content, float distance, std::function<void()> then = {}) {
    auto* layout = content.GetComponent<engine::RectTransform>();
    if (layout == nullptr) return;
    const float from = layout->anchoredPosition.y;
    engine::TweenOptions options;
    options.ease = engine::Ease::Linear;
    options.onComplete = std::move(then);
    engine::Tweens::Float(
        &content, from, from + distance, 0.1f, [layout](float y) { layout->anchoredPosition.y = y; },
        std::move(options));
}

}  // namespace

void UnlockLevel::Awake() {
    if (!instance) instance = this;
}

void UnlockLevel::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void UnlockLevel::OpenWindow() {
    engine::Handle<UnlockLevel> self = this;
    if (window != nullptr) PopupWindow::Open(*window, [self] {
        if (UnlockLevel* open = self.get()) open->CloseWindow();
    });
}

void UnlockLevel::Close() {
    if (window != nullptr) PopupWindow::Close(*window);
}

void UnlockLevel::CloseWindow() {
    Close();
    if (ControlContinue* offer = ControlContinue::instance.get()) offer->IsInternetPanelActive = false;
}

// Uses Close, not CloseWindow, so IsInternetPanelActive keeps its value while the shop takes over.
void UnlockLevel::OpenShopF() {
    Close();
    if (Shop* shop = Shop::instance.get()) shop->OpenShop();
}

void UnlockLevel::TapButton() {
    if (unlocking_) return;
    AdManager* ads = AdManager::instance.get();
    if (ads == nullptr || !ads->isInternetAvailable()) {
        if (NoInternet* noInternet = NoInternet::instance.get()) noInternet->OpenWindow();
        return;
    }
    if (DiamondWallet::Balance() < kPrice) {
        if (NoDiamonds* noDiamonds = NoDiamonds::instance.get()) noDiamonds->OpenWindow();
        return;
    }
    StartRoutine(DoIt());
}

engine::Routine UnlockLevel::DoIt() {
    unlocking_ = true;
    // The price and the opened level are saved in one commit, and the shop shows the new balance.
    const std::int32_t unlocked = DataString::LevelUnlocked() + 1;
    if (!DiamondWallet::Spend(kPrice, [unlocked] { engine::Preferences::SetInt(DataString::levelUnlock, unlocked); })) {
        unlocking_ = false;
        co_return;
    }
    SelectLevel::levelUnlock = unlocked;

    Content* holder = Content::instance.get();
    engine::GameObject* content = holder != nullptr ? holder->content : nullptr;
    // Shared with the tween, which may outlive this routine. Kept at the routine's own scope: declared in the block
    // with the co_await below, g++ 12 destroyed it twice (AddressSanitizer caught it).
    const auto back = std::make_shared<bool>(false);
    bool* const arrived = back.get();
    if (content != nullptr) MoveContentBy(*content, -kRedrawDistance);
    co_await engine::WaitSeconds(0.15f);
    if (content != nullptr && Content::instance.get() == holder) {
        MoveContentBy(*content, kRedrawDistance, [back] { *back = true; });
        co_await engine::WaitUntil([arrived, holder] { return *arrived || Content::instance.get() != holder; });
    }
    CloseWindow();
    // The window shrinks under the finger for half a second with its Unlock button still live: until it is
    // gone, a second tap must not buy the level after this one. A window opened again meanwhile takes taps again.
    float last = window != nullptr ? window->transform().localScale().x : 0.0f;
    if (window != nullptr) {
        co_await engine::WaitUntil([this, &last] {
            const float now = window->transform().localScale().x;
            const bool over = now == 0.0f || now > last;
            last = now;
            return over;
        });
    }
    unlocking_ = false;
}

}  // namespace brickvolley
