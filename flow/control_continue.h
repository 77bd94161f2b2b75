// The continue offer, shown when a brick reaches the danger line: a countdown
// and up to two ways to go on, a rewarded video (first time only) or paying
// 5, 15 or 30 diamonds. Taking it lifts the board; letting the time run out
// or closing it shows the level end panel with the loss.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace brickvolley {

class ControlContinue : public engine::Component {
public:
    /// The offer of this scene.
    static inline engine::Handle<ControlContinue> instance;
    /// Diamonds paid for a continue whose lift has not been saved yet; 0 once it has.
    static constexpr const char* kPaidBeforeLift = "continuePaid";

    /// At a start: a continue paid for in a run that ended before its lift was saved gives the diamonds back.
    static void SettlePaidContinue();

    /// The label between the two offers ("or" is a word of the language).
    engine::GameObject* or_ = nullptr;
    engine::GameObject* watchButton = nullptr;
    engine::GameObject* buyButton = nullptr;
    engine::Text* costText = nullptr;
    /// Set while a no-internet or no-diamonds window opened from here is up: the countdown holds.
    bool IsInternetPanelActive = false;
    engine::GameObject* panelEndgame = nullptr;
    /// Length of the countdown in seconds.
    float timeBuyRubyStart = 7.0f;
    engine::Image* imgTimeRun = nullptr;
    /// Seconds left.
    float timeBuyRuby = 0.0f;
    /// The balance under the pay button, so the player sees whether the price is within reach.
    engine::Text* txtBalance = nullptr;

    /// Diamonds a continue costs after `continuesUsed` continues in the level.
    static std::int32_t CostOf(std::int32_t continuesUsed);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

    /// Whether the countdown stands still now: a window opened from here is up, the player is in another
    /// window or the app is in the background, or the offered video is still loading.
    bool CountdownHeld() const;

    void ButtonContinue();
    void ButtonContinue2();
    void ButtonClose();
    engine::Routine ShowEndGame();

private:
    void ShowBalance();
    bool timedOut_ = false;
    bool unfocused_ = false;
    bool backgrounded_ = false;
    std::int32_t shownBalance_ = -1;
};

}  // namespace brickvolley
