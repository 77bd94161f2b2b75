// Score and stars: 10, 20, 30 … per brick of a volley, the three-star score,
// the star bar and the three stars beside it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/effect_star.h"
#include "game/game_controll.h"

namespace brickvolley {
namespace {

constexpr std::int64_t kLargestScore = std::numeric_limits<std::int32_t>::max();

}  // namespace

void GameControll::CalculateMaxScore() {
    maxScore = 0;
    switch (levelPlaying) {
        case 1: maxScore = 30; return;
        case 2: maxScore = 60; return;
        case 3: maxScore = 270; return;
        case 4: maxScore = 550; return;
        case 5: maxScore = 780; return;
        default: break;
    }
    if (levelPlaying < 6) return;
    // The score of one volley that breaks n bricks, n the first whole number not below x.
    // A board of a great many cells (a damaged save) stops at the largest score rather than wrapping.
    const float x = static_cast<float>(totalBricks) * 0.5f + 2.0f;
    std::int64_t sum = 0;
    for (std::int64_t k = 1;; ++k) {
        sum += 10 * k;
        if (static_cast<float>(k) >= x || sum >= kLargestScore) break;
    }
    maxScore = static_cast<std::int32_t>(std::min(sum, kLargestScore));
}

void GameControll::CalculateScore() {
    // Both stop at the largest score instead of wrapping round to a negative one.
    score = static_cast<std::int32_t>(std::min(std::int64_t{score} + baseScore, kLargestScore));
    baseScore = static_cast<std::int32_t>(std::min(std::int64_t{baseScore} + 10, kLargestScore));
    SetStar();
}

void GameControll::SetStar() {
    ratioScore = static_cast<float>(score) / static_cast<float>(maxScore);
    if (txtScore != nullptr) txtScore->text = std::to_string(score);
    if (score == 0) {
        for (EffectStar* effect : {effectStar1, effectStar2, effectStar3}) {
            if (effect != nullptr) effect->Reset();
        }
        setFillAmountOneStar = 0.0f;
    }
    if (score >= 10 && star <= 0) {
        if (effectStar1 != nullptr) effectStar1->Win();
        setFillAmountOneStar = 0.05f;
        if (imgRunStar != nullptr) imgRunStar->SetFillAmount(0.05f);
        star = 1;
    }
    const auto twoStarScore = static_cast<std::int32_t>(static_cast<float>(maxScore) * 0.7f);
    if (score >= twoStarScore && star <= 1) {
        if (effectStar2 != nullptr) effectStar2->Win();
        star = 2;
        StartRoutine(RunLineStar());
    }
    if (score >= maxScore && star <= 2) {
        if (effectStar3 != nullptr) effectStar3->Win();
        star = 3;
    }
    StartRoutine(RunLineStar());
}

engine::Routine GameControll::RunLineStar() {
    if (!(ratioScore > setFillAmountOneStar) || imgRunStar == nullptr) co_return;
    while (imgRunStar->fillAmount() != ratioScore) {
        const float fill = imgRunStar->fillAmount();
        const float t = engine::Clamp01(engine::Time::deltaTime());
        imgRunStar->SetFillAmount(fill + (ratioScore - fill) * t);
        co_await engine::NextFrame();
    }
}

}  // namespace brickvolley
