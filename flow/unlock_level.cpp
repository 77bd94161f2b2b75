#include "flow/unlock_level.h"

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
    if (window != nullptr) PopupWindow::Open(*window);
}

void UnlockLevel::Close() {
    if (window != nullptr) PopupWindow::Close(*window);
}

void UnlockLevel::CloseWindow() {
    Close();
    if (ControlContinue* offer = ControlContinue::instance.get()) offer->IsInternetPanelActive = false;
}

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
    if (content != nullptr) MoveContentBy(*content, -kRedrawDistance);
    co_await engine::WaitSeconds(0.15f);
    if (content != nullptr && Content::instance.get() == holder) {
        MoveContentBy(*content, kRedrawDistance, [this] {
            CloseWindow();
            unlocking_ = false;
        });
    } else {
        CloseWindow();
        unlocking_ = false;
    }
}

}  // namespace brickvolley
