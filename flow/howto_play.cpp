/*
 * Steps through the tutorial slides and keeps the arrows in line with the slide shown. OnEnable
 * restarts at slide 1 and sets both arrows, so the buttons need to switch one only when leaving or
 * reaching an end.
 */
#include "flow/howto_play.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "game/control_sound.h"

namespace brickvolley {
namespace {

void PlayButtonSound() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
}

void Show(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

}  // namespace

std::array<engine::GameObject*, HowtoPlay::kSlides> HowtoPlay::Slides() const {
    return {tut1, tut2, tut3, tut4, tut5, tut6, tut7, tut8, tut9};
}

void HowtoPlay::ShowSlide(std::int32_t slide) {
    const auto slides = Slides();
    // Each slide is switched on or off in one pass: for slide 3, index 2 matches and the other
    // eight are hidden.
    for (std::size_t index = 0; index < slides.size(); ++index) {
        Show(slides[index], static_cast<std::int32_t>(index) + 1 == slide);
    }
    if (text != nullptr) text->text = std::to_string(slide) + "/" + std::to_string(kSlides);
}

void HowtoPlay::OnEnable() {
    state = 1;
    ShowSlide(state);
    Show(butPrevious, false);
    Show(butNext, true);
    BackDeviceGame::status = 7;
}

void HowtoPlay::ButNext() {
    PlayButtonSound();
    // Only slides 1 to 8 have a next one; on 9 the press just makes its sound.
    if (state < 1 || state > kSlides - 1) return;
    if (state == 1) Show(butPrevious, true);
    ++state;
    ShowSlide(state);
    if (state == kSlides) Show(butNext, false);
}

void HowtoPlay::ButPrevious() {
    PlayButtonSound();
    // The mirror of ButNext: slides 2 to 9 can go back.
    if (state < 2 || state > kSlides) return;
    if (state == kSlides) Show(butNext, true);
    --state;
    ShowSlide(state);
    if (state == 1) Show(butPrevious, false);
}

void HowtoPlay::ButClose() {
    PlayButtonSound();
    BackDeviceGame::status = 2;
    gameObject().SetActive(false);
}

}  // namespace brickvolley
