// Small builders the scene code uses to put objects together: sprites, world
// text, interface elements, colliders, fades. They only create and wire;
// behaviour lives in the game's components.
#pragma once

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/text.h"

namespace engine {
class Button;
class Image;
struct PhysicsMaterial2D;
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace brickvolley::kit {

/// The palette of the game.
namespace palette {
constexpr engine::Color kBackground = engine::Color::Rgb(0x161826);
constexpr engine::Color kPanel = engine::Color::Rgb(0x23263a);
constexpr engine::Color kPanelLight = engine::Color::Rgb(0x30344d);
constexpr engine::Color kWall = engine::Color::Rgb(0x3d4263);
constexpr engine::Color kText = engine::Color::Rgb(0xf1f2f6);
constexpr engine::Color kTextDim = engine::Color::Rgb(0x9aa0bd);
constexpr engine::Color kAccent = engine::Color::Rgb(0x4cc9f0);
constexpr engine::Color kGold = engine::Color::Rgb(0xffd23f);
constexpr engine::Color kDanger = engine::Color::Rgb(0xff4d6d);
constexpr engine::Color kBall = engine::Color::Rgb(0xffffff);
}  // namespace palette

engine::Sprite Shape(engine::Shape shape, float cornerRadius = 0.18f, float thickness = 0.2f);

/// A new object, inactive when `active` is false (templates are built inactive).
engine::GameObject& Object(const std::string& name, engine::GameObject* parent = nullptr, engine::Vec2 local = {},
                           bool active = true);
engine::SpriteRenderer& AddSprite(engine::GameObject& object, engine::Shape shape, engine::Color color,
                                  engine::Vec2 size, int order);
/// A child object with a sprite.
engine::SpriteRenderer& SpriteChild(engine::GameObject& parent, const std::string& name, engine::Shape shape,
                                    engine::Color color, engine::Vec2 size, engine::Vec2 local, int order);
engine::TextMesh& TextChild(engine::GameObject& parent, const std::string& name, const std::string& text,
                            float size, engine::Color color, engine::Vec2 local, int order);

/// Fades every sprite and world text under `object` from `fromAlpha` to 0 while scaling from `fromScale` to
/// `toScale`, over `seconds` (an Animator clip named `state`, played when the object becomes active).
void AddFadeAnimation(engine::GameObject& object, const std::string& state, float seconds, float fromScale,
                      float toScale, float fromAlpha = 1.0f);

// ---- interface ------------------------------------------------------------------
/// An interface element under `parent` (a canvas or another element), placed by anchor and pixel offset.
engine::GameObject& Ui(const std::string& name, engine::GameObject& parent, engine::Vec2 anchor,
                       engine::Vec2 position, engine::Vec2 size, bool active = true);
engine::Image& AddImage(engine::GameObject& element, engine::Shape shape, engine::Color color,
                        bool raycastTarget = false);
engine::Text& AddText(engine::GameObject& element, const std::string& text, float fontSize, engine::Color color,
                      engine::TextAlign align = engine::TextAlign::Center);
/// A round or rounded button with an icon or a label, bound to `binding`.
engine::Button& MakeButton(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor,
                           engine::Vec2 position, engine::Vec2 size, engine::Color color, engine::Shape icon,
                           const std::string& label, const std::string& binding, std::function<void()> handler);
/// A panel over the whole screen that dims the board and holds a card with a title.
engine::GameObject& MakePanel(engine::GameObject& canvas, const std::string& name, const std::string& title,
                              engine::Text** titleText = nullptr);

/// Makes a watch-a-video button show a spinner in place of its icon, and take no taps, while its video loads.
void ShowVideoLoading(engine::Button& button);

}  // namespace brickvolley::kit
