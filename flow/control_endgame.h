// The level end panel. Whoever shows it sets `win` first; the panel then
// tells a win from a loss, lights the stars earned one by one, keeps the
// level's best stars, pays the first win of a level 5 diamonds and leads on:
// Next and Replay start a level inside the play scene, Close goes to the menu,
// and Watch plays the level's best run, after which the panel shows again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/sprite.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace brickvolley {

class EffectStar;

class ControlEndgame : public engine::Component {
public:
    /// The outcome the panel shows: true for a win. Set by whoever shows the panel.
    static inline bool win = false;
    /// Records a win without showing anything: the level's best stars and the win events.
    static void SetEndGame();
    /// The key of level N's first-win reward flag: "12gotDiamonds".
    static std::string RewardKey(std::int32_t level);

    engine::Image* imgStatus = nullptr;
    engine::Text* txtStage = nullptr;
    engine::GameObject* butNext = nullptr;
    /// Alone in Next's place after a loss; beside Next on a win, in its compact form.
    engine::GameObject* butReplay = nullptr;
    engine::GameObject* reward = nullptr;
    engine::Sprite spriteComplete;
    engine::Sprite spriteFail;
    std::vector<EffectStar*> effectStar;
    /// The banner's animation; runs on a win only.
    engine::Component* animStatus = nullptr;
    /// How many stars the star animation lights.
    std::int32_t unitStar = 3;

    // The banner's colours and words for the two outcomes, and the line that
    // replaces Next once the last level is won.
    engine::Color colorComplete{};
    engine::Color colorFail{};
    engine::Text* txtStatus = nullptr;
    engine::Text* txtScore = nullptr;
    engine::GameObject* allCleared = nullptr;

    // The row of ways on: the menu button at its left and, on a win, Replay at its right, both level
    // with Next. On a win Replay takes its compact form (the label hidden, the button as round as it is tall).
    engine::GameObject* butClose = nullptr;
    float besideNextX = 232.0f;
    engine::GameObject* replayLabel = nullptr;
    engine::GameObject* replayIcon = nullptr;
    /// The word under the compact form, as the pause panel's round buttons have.
    engine::GameObject* replayCaption = nullptr;
    engine::Vec2 replayCompactSize{88.0f, 88.0f};

    /// Plays the level's best run (shown only when one is kept); back from it shows this panel again.
    engine::GameObject* butWatch = nullptr;

    /// What the panel shows of the level that ended, so it can show the same again after a watch.
    struct Shown {
        bool win = false;
        std::int32_t level = 0;
        std::int32_t score = 0;
        std::int32_t stars = 0;
        /// The first win's reward was paid by this end, so it shows (and Next stands under it).
        bool rewardPaid = false;
    };
    const Shown& shown() const { return shown_; }

    void OnEnable() override;
    void ButtonNext();
    void ButtonRetry();
    void ButtonClose();
    void ButtonWatch();
    /// Back from a watch: the board is cleared and the panel shows `shown` again, paying and sending nothing.
    void ShowAgain(const Shown& shown);

    engine::Routine AnimStar();
    engine::Routine CallNewLevel(float time);
    engine::Routine CallSceneMenu(float time);

private:
    /// The panel's pictures, words and buttons for an end; no reward, sound or event.
    void Present(const Shown& shown);
    /// The button's sound, and the board cleared.
    void LeaveLevel();
    /// Lays out the row at height `y`: Replay beside Next (compact) or alone in its place.
    void PlaceRow(float y, bool replayBeside);
    engine::Vec2 replayWideSize_{};
    engine::Vec2 replayIconAt_{};
    engine::Shape replayWideShape_ = engine::Shape::RoundedSquare;
    bool replayWideKept_ = false;
    Shown shown_;
    std::optional<Shown> reshow_;
};

}  // namespace brickvolley
