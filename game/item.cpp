/*
 * Turns physics contacts into brick damage. A collision or a laser beam takes one off the number
 * through TakeDamage, a blast breaks the brick at once through Bom, and the remover merely
 * deactivates it. Both breaking paths zero the brick's cell in GameControll's shared code list,
 * fire the blasts its flags ask for and end in Break. Effects come from the shared pools; a
 * missing manager or pool only means that no effect appears.
 */
#include "game/item.h"

#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/physics/physics2d.h"
#include "game/control_sound.h"
#include "game/effect_touch.h"
#include "game/game_controll.h"
#include "game/game_layers.h"
#include "game/object_pooler_manager.h"

namespace brickvolley {
namespace {

// Places the pooled object before activating it, so code that runs on activation finds it in
// position. Returns null when there is no pool.
engine::GameObject* TakeEffect(ObjectPooler* pool, engine::Vec3 position) {
    if (pool == nullptr) return nullptr;
    engine::GameObject& effect = pool->GetPooledObject();
    effect.transform().SetPosition(position);
    effect.SetActive(true);
    return &effect;
}

ObjectPoolerManager* Pools() { return ObjectPoolerManager::Instance(); }

}  // namespace

// Draws the number held at this moment; a value assigned later shows only once ShowValue and, for
// a plain brick, SetColor run again.
void Item::OnEnable() {
    if (none) SetColor();
    ShowValue();
}

void Item::OnCollisionEnter2D(const engine::Collision2D& /*collision*/) { TakeDamage(); }

void Item::OnTriggerEnter2D(engine::Collider2D& other) {
    switch (other.gameObject().layer()) {
        case layers::kBlast: Bom(); break;
        // Leaves the board without score, effect or any change to its cell.
        case layers::kRemover: gameObject().SetActive(false); break;
        case layers::kLaserBeam: TakeDamage(); break;
        default: break;
    }
}

void Item::SetCell(std::vector<std::int32_t>& cells, std::int32_t cellValue) const {
    // A piece whose cell lies outside the list (a board left from another level) writes nothing.
    if (stt >= 0 && static_cast<std::size_t>(stt) < cells.size()) cells[static_cast<std::size_t>(stt)] = cellValue;
}

// Takes one hit. A brick at 5 stores and shows 4; a brick at 1 drops to 0, clears its code, sets
// off its blasts and breaks.
void Item::TakeDamage() {
    // The smallest number has nothing below it; it breaks at this hit like every number under 1.
    if (value > std::numeric_limits<std::int32_t>::min()) value -= 1;
    GetEffect();
    std::vector<std::int32_t>& keys = *GameControll::keysDim;
    // The level check treats code 2 as one whose number gets doubled. The reduced number is stored
    // just below, so the code turns to 1 and the pair no longer asks for doubling.
    if (stt >= 0 && static_cast<std::size_t>(stt) < keys.size() && keys[static_cast<std::size_t>(stt)] == 2) {
        keys[static_cast<std::size_t>(stt)] = 1;
    }
    SetCell(*GameControll::valuesDim, value);
    ControlSound* sound = ControlSound::instance.get();
    if (sound != nullptr) sound->PlaySoundTouchItem();
    if (value < 1) {
        // A zero code takes the brick out of GameControll::CheckKeys, which counts codes 1 to 10
        // as bricks still in play.
        SetCell(keys, 0);
        if (horizontal) {
            if (sound != nullptr) sound->PlaySoundBoom();
            HorizontalBom();
        }
        if (vertical) {
            if (sound != nullptr) sound->PlaySoundBoom();
            VerticalBom();
        }
        if (cross) {
            if (sound != nullptr) sound->PlaySoundBoom();
            HorizontalBom();
            VerticalBom();
        }
        if (square) {
            if (sound != nullptr) sound->PlaySoundBoom();
            SquareBom();
        }
        Break();
    }
    if (none) SetColor();
    ShowValue();
}

// A blast ignores the number: a brick at 50 goes as readily as one at 1. Its own blasts go off
// too, so one bomb can set off another. Only the code is cleared; the number in valuesDim stays as
// the last hit left it.
void Item::Bom() {
    if (horizontal) HorizontalBom();
    if (vertical) VerticalBom();
    if (cross) {
        HorizontalBom();
        VerticalBom();
    }
    if (square) SquareBom();
    SetCell(*GameControll::keysDim, 0);
    Break();
}

// Scores the brick, leaves the breaking effect where it stood and returns it to its pool.
void Item::Break() {
    if (GameControll* controller = GameControll::instane.get()) controller->CalculateScore();
    if (ObjectPoolerManager* pools = Pools()) TakeEffect(pools->brokenPooler, transform().position());
    gameObject().SetActive(false);
}

void Item::HorizontalBom() {
    if (ObjectPoolerManager* pools = Pools()) {
        // The x is fixed at 0, so only the brick's height decides where the blast lies.
        TakeEffect(pools->effectBoomHorizontalPooler, {0.0f, transform().position().y, 0.0f});
    }
}

void Item::VerticalBom() {
    if (ObjectPoolerManager* pools = Pools()) {
        // The reverse of the horizontal blast: the brick's x with a fixed height, the same 0.59
        // that ItemLaser uses for its vertical beam.
        TakeEffect(pools->effectBoomVerticalPooler, {transform().position().x, 0.59f, 0.0f});
    }
}

void Item::SquareBom() {
    if (ObjectPoolerManager* pools = Pools()) TakeEffect(pools->effectBoomSquarePooler, transform().position());
}

void Item::GetEffect() {
    ObjectPoolerManager* pools = Pools();
    if (pools == nullptr) return;
    const engine::Vec3 position = transform().position();
    // One flash a brick: a hit while it shows starts it over. Stacking a flash for
    // every hit looks the same (the newest one covers the brick) and, with a big
    // volley, means hundreds of blended squares to draw.
    if (engine::GameObject* shown = flash_.get(); shown != nullptr && shown->activeSelf()) {
        // The pool may have handed this flash to another brick since, so it is restarted only
        // while its owner is still this one.
        auto* touch = shown->GetComponent<EffectTouch>();
        if (touch != nullptr && touch->owner == this) {
            shown->transform().SetPosition(position);
            touch->Restart();
            return;
        }
    }
    // The first flag set picks the pool; with none set, TakeEffect gets null and no flash shows.
    ObjectPooler* pool = effectSquare ? pools->effectTouchSquarePooler
                         : effectTgbl ? pools->effectTouchTgblPlooer
                         : effectTgbr ? pools->effectTouchTgbrPooler
                         : effectTgtl ? pools->effectTouchTgtlPlooer
                         : effectTgtr ? pools->effectTouchTgtrPooler
                                      : nullptr;
    engine::GameObject* taken = TakeEffect(pool, position);
    auto* touch = taken != nullptr ? taken->GetComponent<EffectTouch>() : nullptr;
    if (touch != nullptr) touch->owner = this;
    flash_ = taken;
}

void Item::SetColor() {
    // Colours repeat every eight numbers: 9 leaves 1 and is blue like 1, 16 leaves 0 and is red,
    // while -3 leaves -3 and matches no case.
    if (sprite == nullptr) return;
    // A signed remainder: negative numbers keep the colour they have.
    switch (value % 8) {
        case 0: sprite->color = red; break;
        case 1: sprite->color = blue; break;
        case 2: sprite->color = green; break;
        case 3: sprite->color = purple; break;
        case 4: sprite->color = orange; break;
        case 5: sprite->color = pink; break;
        case 6: sprite->color = lightYellow; break;
        case 7: sprite->color = yellow; break;
        default: break;
    }
}

void Item::ShowValue() {
    if (text != nullptr) text->text = std::to_string(value);
}

}  // namespace brickvolley
