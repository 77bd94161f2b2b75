/*
 * Builds the game objects, sprites, texts, buttons and panels that the scenes are put together
 * from. World pieces are placed by transform and layered by sorting order; interface pieces are
 * placed by anchor and offset in their parent. MakeButton and MakePanel are made of the smaller
 * builders and return the main piece, which the caller can then adjust. The child names Icon,
 * Label, Card and Title are looked up by callers, so renaming one breaks those lookups.
 */
#include "scenes/scene_kit.h"

#include <vector>

#include "engine/gfx/animator.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "flow/video_button.h"

namespace brickvolley::kit {

engine::Sprite Shape(engine::Shape shape, float cornerRadius, float thickness) {
    engine::Sprite sprite;
    sprite.shape = shape;
    sprite.cornerRadius = cornerRadius;
    sprite.thickness = thickness;
    return sprite;
}

engine::GameObject& Object(const std::string& name, engine::GameObject* parent, engine::Vec2 local, bool active) {
    engine::GameObject& object = engine::GameObject::Create(name, parent);
    object.SetActive(active);
    object.transform().SetLocalPosition({local.x, local.y, 0.0f});
    // The layer is copied once, now, so a parent should have its layer before children are added;
    // a child that needs another one sets it afterwards.
    if (parent != nullptr) object.SetLayer(parent->layer());
    return object;
}

engine::SpriteRenderer& AddSprite(engine::GameObject& object, engine::Shape shape, engine::Color color,
                                  engine::Vec2 size, int order) {
    auto& sprite = object.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = Shape(shape);
    sprite.color = color;
    sprite.size = size;
    sprite.sortingOrder = order;
    return sprite;
}

engine::SpriteRenderer& SpriteChild(engine::GameObject& parent, const std::string& name, engine::Shape shape,
                                    engine::Color color, engine::Vec2 size, engine::Vec2 local, int order) {
    engine::GameObject& child = Object(name, &parent, local);
    return AddSprite(child, shape, color, size, order);
}

engine::TextMesh& TextChild(engine::GameObject& parent, const std::string& name, const std::string& text,
                            float size, engine::Color color, engine::Vec2 local, int order) {
    engine::GameObject& child = Object(name, &parent, local);
    auto& mesh = child.AddComponent<engine::TextMesh>();
    mesh.text = text;
    mesh.characterSize = size;
    mesh.color = color;
    mesh.sortingOrder = order;
    return mesh;
}

namespace {

// Walks the object and then its children, depth first, and adds to the lists without clearing
// them. The pointers are borrowed from the scene.
void CollectSprites(engine::GameObject& object, std::vector<engine::SpriteRenderer*>& sprites,
                    std::vector<engine::TextMesh*>& texts) {
    if (auto* sprite = object.GetComponent<engine::SpriteRenderer>()) sprites.push_back(sprite);
    if (auto* text = object.GetComponent<engine::TextMesh>()) texts.push_back(text);
    for (engine::GameObject* child : object.children()) CollectSprites(*child, sprites, texts);
}

}  // namespace

void AddFadeAnimation(engine::GameObject& object, const std::string& state, float seconds, float fromScale,
                      float toScale, float fromAlpha) {
    auto& animator = object.AddComponent<engine::Animator>();
    engine::AnimationClip clip;
    clip.length = seconds;
    // Remember each drawing's own colour once, so every play starts from it.
    auto base = std::make_shared<std::vector<std::pair<engine::SpriteRenderer*, engine::Color>>>();
    auto baseText = std::make_shared<std::vector<std::pair<engine::TextMesh*, engine::Color>>>();
    // Capturing by value copies the shared pointers, not the lists, so every copy of the clip
    // works on the same remembered colours.
    clip.apply = [=](engine::GameObject& target, float at) {
        // The drawings are collected at the first play and not when the clip is made, so children
        // added in between are included. Later ones are not, and the collected ones must not be
        // destroyed while the clip can still play.
        if (base->empty() && baseText->empty()) {
            std::vector<engine::SpriteRenderer*> sprites;
            std::vector<engine::TextMesh*> texts;
            CollectSprites(target, sprites, texts);
            for (auto* sprite : sprites) base->push_back({sprite, sprite->color});
            for (auto* text : texts) baseText->push_back({text, text->color});
        }
        // A length of zero or less goes straight to the end state and avoids dividing by zero.
        const float t = seconds > 0.0f ? engine::Clamp01(at / seconds) : 1.0f;
        // Fades slowly at first while the size changes quickly: halfway, with scale 1 to 2 and
        // fromAlpha 1, the alpha is 0.75 and the scale 1.75. At the end the alpha is 0.
        const float alpha = fromAlpha * (1.0f - t * t);
        const float scale = engine::Lerp(fromScale, toScale, 1.0f - (1.0f - t) * (1.0f - t));
        target.transform().SetLocalScale({scale, scale, 1.0f});
        // Works from the remembered colour and not the current one, so replays do not get fainter:
        // a base alpha of 0.5 at a fade of 0.75 gives 0.375 each time.
        for (auto& [sprite, color] : *base) sprite->color = color.WithAlpha(color.a * alpha);
        for (auto& [text, color] : *baseText) text->color = color.WithAlpha(color.a * alpha);
    };
    animator.clips[state] = std::move(clip);
    animator.defaultState = state;
}

engine::GameObject& Ui(const std::string& name, engine::GameObject& parent, engine::Vec2 anchor, engine::Vec2 position,
                       engine::Vec2 size, bool active) {
    engine::GameObject& element = engine::GameObject::Create(name, &parent);
    element.SetActive(active);
    auto& rect = element.AddComponent<engine::RectTransform>();
    // The position is an offset from the anchor: anchor {0.5, 1} with y at -80 puts the element 80
    // under the middle of the parent's top edge.
    rect.Place(anchor, position, size);
    return element;
}

engine::Image& AddImage(engine::GameObject& element, engine::Shape shape, engine::Color color, bool raycastTarget) {
    auto& image = element.AddComponent<engine::Image>();
    image.sprite = Shape(shape);
    image.color = color;
    image.raycastTarget = raycastTarget;
    return image;
}

engine::Text& AddText(engine::GameObject& element, const std::string& text, float fontSize, engine::Color color,
                      engine::TextAlign align) {
    auto& label = element.AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.align = align;
    return label;
}

engine::Button& MakeButton(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor,
                           engine::Vec2 position, engine::Vec2 size, engine::Color color, engine::Shape icon,
                           const std::string& label, const std::string& binding, std::function<void()> handler) {
    engine::GameObject& element = Ui(name, parent, anchor, position, size);
    // Only an equal width and height with no label gives a circle: 84 by 84 with no text does, 170
    // by 84 with x3 does not.
    const bool round = size.x == size.y && label.empty();
    engine::Image& background = AddImage(element, round ? engine::Shape::Circle : engine::Shape::RoundedSquare, color, true);
    background.sprite.cornerRadius = 0.35f;
    auto& button = element.AddComponent<engine::Button>();
    button.targetGraphic = &background;
    button.Bind(binding, std::move(handler));
    // With a label the icon stands at the left and the label has the rest of the button to itself, shrinking
    // rather than running under the icon when it is long.
    const bool withIcon = icon != engine::Shape::None;
    const float iconSize = (label.empty() ? 0.55f : 0.5f) * size.y;
    const float iconCenter = -size.x * 0.5f + size.y * 0.55f;
    if (withIcon) {
        const engine::Vec2 iconAt = label.empty() ? engine::Vec2{} : engine::Vec2{iconCenter, 0.0f};
        engine::GameObject& glyph = Ui("Icon", element, {0.5f, 0.5f}, iconAt, {iconSize, iconSize});
        AddImage(glyph, icon, palette::kText);
    }
    if (!label.empty()) {
        const float padding = size.y * 0.22f;
        // For a 300 by 84 button with an icon, the icon is 42 wide around -103.8, so the label
        // runs from -72.7 to 131.5: 204.2 wide, centred at 29.4. Without an icon both sides get
        // the same padding and the label is centred.
        const float left = withIcon ? iconCenter + iconSize * 0.5f + size.y * 0.12f : -size.x * 0.5f + padding;
        const float right = size.x * 0.5f - padding;
        engine::GameObject& caption =
            Ui("Label", element, {0.5f, 0.5f}, {(left + right) * 0.5f, 0.0f}, {right - left, size.y});
        // Shrinks rather than run under the icon, as every single line of text does.
        AddText(caption, label, size.y * 0.42f, palette::kText);
    }
    return button;
}

engine::GameObject& MakePanel(engine::GameObject& canvas, const std::string& name, const std::string& title,
                              engine::Text** titleText) {
    engine::GameObject& panel = engine::GameObject::Create(name, &canvas);
    panel.SetActive(false);
    panel.AddComponent<engine::RectTransform>().Stretch();
    // Covers the whole canvas and takes the presses, so the controls under an open panel get none.
    AddImage(panel, engine::Shape::Square, engine::Color{0.0f, 0.0f, 0.0f, 0.6f}, true);
    engine::GameObject& card = Ui("Card", panel, {0.5f, 0.5f}, {0.0f, 60.0f}, {560.0f, 520.0f});
    AddImage(card, engine::Shape::RoundedSquare, palette::kPanel, true).sprite.cornerRadius = 0.08f;
    engine::GameObject& heading = Ui("Title", card, {0.5f, 1.0f}, {0.0f, -80.0f}, {520.0f, 80.0f});
    engine::Text& text = AddText(heading, title, 56.0f, palette::kGold);
    if (titleText != nullptr) *titleText = &text;
    return panel;
}

void ShowVideoLoading(engine::Button& button) {
    auto& video = button.gameObject().AddComponent<VideoButton>();
    video.button = &button;
    // A button made without an icon has no such child; the VideoButton then keeps the icon value
    // it was made with.
    if (engine::GameObject* icon = button.gameObject().FindChild("Icon")) video.icon = icon->GetComponent<engine::Image>();
}

}  // namespace brickvolley::kit
