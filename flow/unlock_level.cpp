#include "flow/unlock_level.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/store/preferences.h"
#include "engine/ui/rect_transform.h"
#include "flow/content.h"
#include "flow/select_level.h"
#include "game/data_string.h"

namespace brickvolley {
namespace {

constexpr float kPopSeconds = 0.5f;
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
    if (window == nullptr) return;
    engine::Tweens::KillAll(*window);
    engine::TweenOptions options;
    options.ease = engine::Ease::OutBack;
    engine::Tweens::Scale(*window, {1.0f, 1.0f, 1.0f}, kPopSeconds, options);
    window->SetAsLastSibling();
}

void UnlockLevel::Close() {
    if (window == nullptr) return;
    engine::Tweens::KillAll(*window);
    engine::Tweens::Scale(*window, {0.0f, 0.0f, 0.0f}, kPopSeconds);
}

void UnlockLevel::CloseWindow() {
    Close();
}

void UnlockLevel::OpenShopF() {
    Close();
    engine::log::Info("UnlockLevel.OpenShopF: the shop opens here");
}

void UnlockLevel::TapButton() {
    if (unlocking_) return;
    AdManager* ads = AdManager::instance.get();
    if (ads == nullptr || !ads->isInternetAvailable()) {
        engine::log::Info("UnlockLevel.TapButton: no network");
        return;
    }
    if (engine::Preferences::Obscured().GetInt("diamonds") < kPrice) {
        engine::log::Info("UnlockLevel.TapButton: not enough diamonds");
        return;
    }
    StartRoutine(DoIt());
}

engine::Routine UnlockLevel::DoIt() {
    unlocking_ = true;
    engine::ObscuredStore& wallet = engine::Preferences::Obscured();
    wallet.SetInt("diamonds", wallet.GetInt("diamonds") - kPrice);
    engine::Preferences::Save();

    const std::int32_t unlocked = engine::Preferences::GetInt(DataString::levelUnlock) + 1;
    engine::Preferences::SetInt(DataString::levelUnlock, unlocked);
    engine::Preferences::Save();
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
