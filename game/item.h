// A brick: shows the hits it still takes, loses one per hit, breaks at zero
// with its breaking effect, and (for bombs) sets off blasts that destroy
// other bricks at once. It keeps its cell of the board state current.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace brickvolley {

class Item : public engine::Component {
public:
    /// Hits left; the number shown.
    std::int32_t value = 0;
    // The eight colours of a plain brick.
    engine::Color blue;
    engine::Color green;
    engine::Color lightYellow;
    engine::Color purple;
    engine::Color red;
    engine::Color yellow;
    engine::Color orange;
    engine::Color pink;
    /// Index of the brick's cell in the level's cell lists.
    std::int32_t stt = 0;
    engine::SpriteRenderer* sprite = nullptr;
    engine::TextMesh* text = nullptr;
    /// The colour follows the number.
    bool none = false;
    bool horizontal = false;
    bool vertical = false;
    bool cross = false;
    bool square = false;
    bool effectSquare = false;
    bool effectTgtl = false;
    bool effectTgtr = false;
    bool effectTgbl = false;
    bool effectTgbr = false;

    void TakeDamage();
    void Bom();
    void HorizontalBom();
    void VerticalBom();
    void SquareBom();
    void GetEffect();
    void SetColor();
    void ShowValue();

    void OnEnable() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    void Break();
    /// Its touch flash while one shows: a hit then starts that one over.
    engine::Handle<engine::GameObject> flash_;
    void SetCell(std::vector<std::int32_t>& cells, std::int32_t value) const;
};

}  // namespace brickvolley
