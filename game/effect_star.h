// One star of a star bar: when earned it lights up, rises, spins and falls back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/sprite.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace brickvolley {

class EffectStar : public engine::Component {
public:
    engine::RectTransform* placement = nullptr;
    engine::Image* img = nullptr;
    engine::Color starOn = engine::Color::Rgb(0xffd23f);
    engine::Color starOff = engine::Color::Rgb(0x4a4e69);

    void OnEnable() override { Reset(); }
    void Start() override;
    void Reset();
    void Win();
    bool lit() const { return lit_; }

private:
    engine::Routine SetAnim();
    engine::Vec3 startPos{};
    engine::Vec3 endPos{};
    bool end1 = true;
    bool end2 = true;
    bool lit_ = false;
};

}  // namespace brickvolley
