// The tutorial of the pause panel: nine slides, "1/9" to "9/9", each a
// picture the game draws itself, with Previous and Next arrows.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace brickvolley {

class HowtoPlay : public engine::Component {
public:
    static constexpr std::int32_t kSlides = 9;

    /// The frame the slide pictures stand in.
    engine::Image* imgSlide = nullptr;
    /// The page counter.
    engine::Text* text = nullptr;
    engine::GameObject* butPrevious = nullptr;
    engine::GameObject* butNext = nullptr;
    /// The slide pictures, tut1 to tut9; only the one of the slide shown is active.
    engine::GameObject* tut1 = nullptr;
    engine::GameObject* tut2 = nullptr;
    engine::GameObject* tut3 = nullptr;
    engine::GameObject* tut4 = nullptr;
    engine::GameObject* tut5 = nullptr;
    engine::GameObject* tut6 = nullptr;
    engine::GameObject* tut7 = nullptr;
    engine::GameObject* tut8 = nullptr;
    engine::GameObject* tut9 = nullptr;
    /// The slide shown, 1 to 9.
    std::int32_t state = 1;

    void OnEnable() override;
    void ButNext();
    void ButPrevious();
    void ButClose();

private:
    std::array<engine::GameObject*, kSlides> Slides() const;
    void ShowSlide(std::int32_t slide);
};

}  // namespace brickvolley
