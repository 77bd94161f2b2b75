/*
 * Builds one JSON object that describes the running game at the moment of the call. DumpState, the
 * way in, collects the results of the small helpers above it, then adds further keys to the object
 * it has made. The helpers read static fields, singletons and scene searches, and keep nothing
 * between calls, so every dump is built afresh. They are written to work in a scene that lacks the
 * thing they describe: most answer null, some an empty array or object, and the dialogs leave
 * their keys out. Ads, links, toasts and the like come from functions declared in two other
 * headers.
 */
#include "app/dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "app/dump_ads.h"
#include "app/service_dump.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/message_catalogue.h"
#include "engine/input/gamepad.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_navigator.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gfx/text_mesh.h"
#include "engine/os/analytics.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/recycling_list.h"
#include "flow/back_device_game.h"
#include "flow/balance_label.h"
#include "flow/back_device_start.h"
#include "flow/back_to_menu.h"
#include "flow/back_to_retry.h"
#include "flow/howto_play.h"
#include "flow/loading.h"
#include "flow/locked_level_hint.h"
#include "flow/out_game.h"
#include "flow/select_level.h"
#include "services/redirect.h"
#include "services/review_click_window.h"
#include "flow/setting_pause.h"
#include "flow/setting_start.h"
#include "flow/unlock_level.h"
#include "engine/gfx/animator.h"
#include "engine/physics/physics2d.h"
#include "engine/os/network.h"
#include "engine/ui/image.h"
#include "engine/ui/notice_overlay.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/control_continue.h"
#include "flow/control_endgame.h"
#include "flow/no_diamonds.h"
#include "flow/no_internet.h"
#include "flow/popup_window.h"
#include "flow/shop.h"
#include "flow/best_run_window.h"
#include "flow/watch_replay.h"
#include "game/replay_recorder.h"
#include "game/ball_controll.h"
#include "game/check_game_end_fail.h"
#include "game/effect_star.h"
#include "game/fast_forward.h"
#include "game/game_controll.h"
#include "game/item.h"
#include "game/item_laser.h"
#include "game/item_plus_ball.h"
#include "game/item_xoay.h"
#include "game/object_pooler_manager.h"
#include "game/wall_control.h"

namespace app {

namespace {

using nlohmann::json;
using brickvolley::BallControll;

// The replays kept for the level in play, with what each came to, and the one being recorded.
json ReplaysKept() {
    using brickvolley::ReplayRecorder;
    // The level number is static, so it can be read with no game object in the scene. Without a
    // replay folder, or with a level of 0 or less, the file list stays an empty array while the
    // recorder's other fields are still reported.
    const std::int32_t level = brickvolley::GameControll::levelPlaying;
    json files = json::array();
    if (!ReplayRecorder::folder().empty() && level > 0) {
        // The last run comes before the best one, so the entries keep that order. When one of the
        // two is left out the other moves up, so a reader should match on the file name and not on
        // the index.
        for (const std::filesystem::path& file : {ReplayRecorder::LastFile(level), ReplayRecorder::BestFile(level)}) {
            std::string error;
            const std::optional<brickvolley::Replay> replay = brickvolley::Replay::ReadFile(file, error);
            // A folder the player may not read tells nothing here; it must not end the run.
            std::error_code unreadable;
            // A replay that was never written is left out quietly, while a file that is there but
            // cannot be read gets an entry with its error. The overload taking an error code
            // returns false instead of throwing when the check itself fails, so that case is left
            // out as well.
            if (!replay && !std::filesystem::exists(file, unreadable)) continue;
            json entry = {{"file", file.filename().string()}};
            if (replay) {
                // Merging keeps the file name already in the entry. The byte count is the size of
                // the replay encoded again from memory, not the size asked of the file system.
                entry.update({{"end", brickvolley::EndName(replay->outcome.end)},
                              {"score", replay->outcome.score},
                              {"stars", replay->outcome.stars},
                              {"frames", replay->outcome.frames},
                              {"bytes", replay->Encode().size()}});
            } else {
                // An entry with an error has none of the outcome keys, so a reader has to look for
                // the error before asking for the end or the score.
                entry["error"] = error;
            }
            files.push_back(entry);
        }
    }
    const bool playing = ReplayRecorder::mode() == ReplayRecorder::Mode::Playing;
    // The watching key starts as null so that it is present in every dump. It becomes an object
    // only while a replay is being watched.
    json kept = {{"level", level},
                 {"files", files},
                 {"recording", ReplayRecorder::recording()},
                 {"playing", playing},
                 {"frame", ReplayRecorder::frame()},
                 {"watching", nullptr}};
    using brickvolley::WatchReplay;
    if (WatchReplay::watching()) {
        // Only the end panel and the level list are tested by name; whatever else the value may be
        // reads as a command. A new place to start from needs its own branch here.
        const char* from = WatchReplay::from() == WatchReplay::From::EndPanel    ? "end panel"
                           : WatchReplay::from() == WatchReplay::From::LevelList ? "level list"
                                                                                 : "command";
        kept["watching"] = {{"level", WatchReplay::level()},
                            {"from", from},
                            {"speed", WatchReplay::speed()},
                            {"paused", WatchReplay::paused()},
                            {"over", WatchReplay::over()}};
    }
    return kept;
}

using brickvolley::ControlEndgame;
using brickvolley::GameControll;
using brickvolley::ObjectPoolerManager;

// A point is written as a two-element array, x first, and not as an object with named fields.
// Callers holding a three-part position drop the z themselves with xy().
json Vector(engine::Vec2 vector) { return json::array({vector.x, vector.y}); }

// Where each ball in flight is, in the scene's order: two runs of the same volley agree on every one.
json BallPositions() {
    // These are world positions. A ball that is switched off, or sits under a parent that is, is
    // skipped, so the array is empty between volleys if no ball object is active.
    json positions = json::array();
    for (const engine::GameObject* ball : engine::SceneManager::FindGameObjectsWithTag("ball")) {
        if (ball->activeInHierarchy()) positions.push_back(Vector(ball->transform().position().xy()));
    }
    return positions;
}

// The answer has three values: null means there is no such object, false that it exists but is
// hidden by itself or by a parent, and true that it is active.
json ActiveOf(const engine::GameObject* object) {
    return object != nullptr ? json(object->activeInHierarchy()) : json(nullptr);
}

// The first two values are static and the others belong to the instance, yet without an instance
// the whole block is null. A script should test the block before any field in it.
json GameFields(const GameControll* game) {
    if (game == nullptr) return nullptr;
    // Two fields are translated on the way out. The placement reads AFTER for any value other than
    // BEFORE, and an empty level error becomes null, so a script can test for null instead of
    // comparing strings.
    return {
        {"levelPlaying", GameControll::levelPlaying},
        {"totalBall", GameControll::totalBall},
        {"loaded", game->loaded},
        {"slMoveNext", game->slMoveNext},
        {"endTurn", game->endTurn},
        {"score", game->score},
        {"star", game->star},
        {"maxScore", game->maxScore},
        {"totalBricks", game->totalBricks},
        {"posBallFirst", Vector(game->posBallFirst)},
        {"Xstart", game->Xstart},
        {"Ystart", game->Ystart},
        {"Xspace", game->Xspace},
        {"Yspace", game->Yspace},
        {"direction", Vector(game->direction)},
        {"ballShooted", game->ballShooted},
        {"shotBall", game->shotBall},
        {"ballEnd", game->ballEnd},
        {"down", game->down},
        {"shootBySlider", game->shootBySlider},
        {"baseScore", game->baseScore},
        {"placementIntersAds", game->placementIntersAds == GameControll::BEFORE ? "BEFORE" : "AFTER"},
        {"vectorUnit", Vector(game->vectorUnit)},
        {"totalBallNow", game->totalBallNow},
        {"levelError", game->levelError().empty() ? json(nullptr) : json(game->levelError())},
    };
}

// The coordinates are the anchored position from the UI layout, not the world position used for
// balls, pieces and the board, so the two kinds must not be compared.
json Placed(const engine::GameObject* object) {
    if (object == nullptr) return nullptr;
    const engine::Vec2 at = engine::AnchoredPosition(*object);
    return {{"active", object->activeInHierarchy()}, {"x", at.x}, {"y", at.y}};
}

// A pop-up window is open when its scale is 1.
json OpenOf(const engine::GameObject* window) {
    // The active flag would not do here, because a pop-up stays active while closed. Null means
    // that there is no window object to ask.
    return window != nullptr ? json(brickvolley::PopupWindow::IsOpen(*window)) : json(nullptr);
}

// Null covers both a missing object and one that carries no Animator. The active flag is given
// next to the state because an animator on a hidden object still has a state to report.
json Animation(const engine::GameObject* object) {
    const auto* animator = object != nullptr ? object->GetComponent<engine::Animator>() : nullptr;
    if (animator == nullptr) return nullptr;
    return {{"active", object->activeInHierarchy()}, {"state", animator->currentState()},
            {"time", animator->stateTime()}};
}

// The win flag is static, so it is reported even with no end panel. The other keys appear only
// when the game's end panel carries a ControlEndgame component, so their absence is not the same
// as a null value.
json Endgame(const GameControll* game) {
    const auto* panel =
        game != nullptr && game->panelEndgame != nullptr ? game->panelEndgame->GetComponent<ControlEndgame>() : nullptr;
    json result = {{"win", ControlEndgame::win}};
    if (panel == nullptr) return result;
    json stars = json::array();
    // An empty slot counts as an unlit star instead of being skipped. The array therefore keeps
    // the panel's length and order: a lit star, an empty slot and an unlit star give true, false,
    // false.
    for (const brickvolley::EffectStar* star : panel->effectStar) stars.push_back(star != nullptr && star->lit());
    result["unitStar"] = panel->unitStar;
    result["butNext"] = Placed(panel->butNext);
    result["butReplay"] = Placed(panel->butReplay);
    result["butWatch"] = ActiveOf(panel->butWatch);
    result["shownScore"] = panel->shown().score;
    result["reward"] = Placed(panel->reward);
    result["allCleared"] = ActiveOf(panel->allCleared);
    result["status"] = panel->imgStatus != nullptr ? json(panel->imgStatus->sprite.name) : json(nullptr);
    result["stars"] = std::move(stars);
    return result;
}

// The level's top bar: the balance as it reads there.
json Hud(const GameControll* game) {
    // The label is looked for only when there is a game, so a balance label in a scene without one
    // is not taken for the level's bar.
    const auto* label = game != nullptr ? engine::SceneManager::FindObjectOfType<brickvolley::BalanceLabel>() : nullptr;
    if (label == nullptr || label->text == nullptr) return nullptr;
    const std::string& shown = label->text->text;
    int diamonds = 0;
    // The balance is a number only if the whole text parses. "120" gives 120; "1,250" stops at the
    // comma, short of the end, so the text itself is reported. An empty label fails to parse and
    // gives an empty string. This way an odd label shows up in the dump instead of passing as a
    // wrong number.
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), diamonds);
    return {{"diamonds", error == std::errc() && end == shown.data() + shown.size() ? json(diamonds) : json(shown)}};
}

// The whole block is null while no ControlContinue instance exists. An existing instance does not
// mean that the offer is on screen; panelContinue among the panels tells that.
json Continue() {
    const brickvolley::ControlContinue* offer = brickvolley::ControlContinue::instance.get();
    if (offer == nullptr) return nullptr;
    // Each linked object is checked by itself, so one missing button or text gives null for its
    // own key only. The member or_ ends in an underscore because "or" is a reserved word in C++;
    // the JSON key has no such limit.
    return {
        {"timeBuyRuby", offer->timeBuyRuby},
        {"timeBuyRubyStart", offer->timeBuyRubyStart},
        {"fill", offer->imgTimeRun != nullptr ? json(offer->imgTimeRun->fillAmount()) : json(nullptr)},
        {"costText", offer->costText != nullptr ? json(offer->costText->text) : json(nullptr)},
        {"IsInternetPanelActive", offer->IsInternetPanelActive},
        {"watchButton", Placed(offer->watchButton)},
        {"or", Placed(offer->or_)},
        {"buyButton", Placed(offer->buyButton)},
    };
}

// Walls are keyed by object name, so each needs a name of its own: a second wall of the same name
// would replace the first. A wall without an animator reference stays in the list with null. A
// scene with no walls gives an empty object.
json Walls() {
    json walls = json::object();
    engine::SceneManager::ForEachObject([&walls](engine::GameObject& object) {
        if (const auto* wall = object.GetComponent<brickvolley::WallControl>()) {
            walls[object.name()] = Animation(wall->anim != nullptr ? &wall->anim->gameObject() : nullptr);
        }
    });
    return walls;
}

// The board's edges as the scene stands: the walls' inner faces, the floor's top, the danger line and the top of
// the warning zone above it, in world units. Measured from the colliders, so a script need not measure pixels.
json Edges() {
    // Gives the centre and half the size of a named object's box collider, or nothing when the
    // object or its collider is missing. The size is taken as stored, with no scale or offset
    // added, so the result relies on colliders centred on objects of scale 1.
    const auto box = [](const char* name) -> std::optional<std::pair<engine::Vec2, engine::Vec2>> {
        const engine::GameObject* object = engine::SceneManager::Find(name);
        const auto* collider = object != nullptr ? object->GetComponent<engine::BoxCollider2D>() : nullptr;
        if (collider == nullptr) return std::nullopt;
        return std::pair{object->transform().position().xy(), collider->size * 0.5f};
    };
    // Side chooses which face of the box is measured: 1 is the right or top, -1 the left or
    // bottom, and 0 the centre line. With a centre at x = -3 and a half width of 0.5, side 1 gives
    // -2.5, the inner face of a left wall.
    const auto face = [&box](const char* name, float side, bool vertical) -> json {
        const auto found = box(name);
        if (!found) return nullptr;
        const auto& [center, half] = *found;
        return vertical ? center.y + side * half.y : center.x + side * half.x;
    };
    json edges = {
        {"wallLeft", face("WallLeft", 1.0f, false)},     {"wallRight", face("WallRight", -1.0f, false)},
        {"wallTop", face("WallTop", -1.0f, true)},        {"floor", face("Bottom", 1.0f, true)},
        {"dangerLine", face("DangerLine", 0.0f, true)}, {"warningTop", face("WarningZone", 1.0f, true)},
    };
    // When none of the six is found, as in a scene without a board, the result is a single null
    // and not an object full of nulls. If only some are found, the missing ones stay null in the
    // object.
    bool any = false;
    for (const auto& [key, value] : edges.items()) any = any || !value.is_null();
    return any ? edges : json(nullptr);
}

// Without a game this is null, which DumpState replaces with an empty object before it adds the
// dialogs. With a game every key is present, and a panel that is not linked reads as null.
json Panels(const GameControll* game) {
    if (game == nullptr) return nullptr;
    // The field points at a text component, not at an object, so it has to be tested before its
    // owner is taken.
    const engine::GameObject* startText =
        game->txtSllBallStart != nullptr ? &game->txtSllBallStart->gameObject() : nullptr;
    return {
        {"panelEndgame", ActiveOf(game->panelEndgame)},
        {"panelPause", ActiveOf(game->panelPause)},
        {"panelContinue", ActiveOf(game->panelContinue)},
        {"tutorial", ActiveOf(game->tutorial)},
        {"x2", ActiveOf(game->x2)},
        {"fastForward",
         ActiveOf(brickvolley::FastForward::instance ? brickvolley::FastForward::instance->indicator : nullptr)},
        {"dangreous", ActiveOf(game->dangreous)},
        {"groupShootBall", ActiveOf(game->groupShootBall)},
        {"groupBallComeBack", ActiveOf(game->groupBallComeBack)},
        {"ballDim", ActiveOf(game->ballDim)},
        {"ballImageStart", ActiveOf(game->ballImageStart)},
        {"ballImageEnd", ActiveOf(game->ballImageEnd)},
        {"txtSllBallStart", ActiveOf(startText)},
        {"shop", OpenOf(brickvolley::Shop::instance ? brickvolley::Shop::instance->shop : nullptr)},
        {"noDiamonds", OpenOf(brickvolley::NoDiamonds::instance ? brickvolley::NoDiamonds::instance->window : nullptr)},
        {"noInternet", OpenOf(brickvolley::NoInternet::instance ? brickvolley::NoInternet::instance->window : nullptr)},
    };
}

// Finds the object that carries a T, for dialogs that have no pointer of their own to go by. It
// returns null when the search finds none, which the caller's add turns into an absent key.
template <typename T>
const engine::GameObject* ObjectOf() {
    const T* component = engine::SceneManager::FindObjectOfType<T>();
    return component != nullptr ? &component->gameObject() : nullptr;
}

// The menu's and the pause panel's dialogs, as shown or not (absent from a scene that has none).
void AddDialogs(json& panels) {
    // Unlike ActiveOf, a missing object writes no key at all. A key that is present and false
    // therefore means that the scene has this dialog and it is hidden.
    const auto add = [&panels](const char* key, const engine::GameObject* object) {
        if (object != nullptr) panels[key] = object->activeInHierarchy();
    };
    add("panelBackToRetry", ObjectOf<brickvolley::BackToRetry>());
    add("panelBackToMenu", ObjectOf<brickvolley::BackToMenu>());
    if (const auto* tutorial = engine::SceneManager::FindObjectOfType<brickvolley::HowtoPlay>()) {
        panels["panelHowtoPlay"] = tutorial->gameObject().activeInHierarchy();
        panels["howtoPlaySlide"] = tutorial->state;
    }
    add("panelOutGame", ObjectOf<brickvolley::OutGame>());
    add("panelSetting", ObjectOf<brickvolley::SettingStart>());
    add("panelLoading", ObjectOf<brickvolley::Loading>());
    if (const auto* hint = brickvolley::LockedLevelHint::instance.get()) {
        // The hint is copied once, so the test for empty and the value written are about the same
        // text. Null means that the hint object exists but shows nothing.
        const std::string shown = hint->shown();
        panels["lockedLevelHint"] = shown.empty() ? json(nullptr) : json(shown);
    }
    add("panelReview", brickvolley::ReviewClickWindow::instance ? brickvolley::ReviewClickWindow::instance->panel : nullptr);
    if (const auto* redirect = engine::SceneManager::FindObjectOfType<brickvolley::Redirect>()) {
        add("redirectPopUp", redirect->redirectPopUp);
    }
    if (const auto* unlock = engine::SceneManager::FindObjectOfType<brickvolley::UnlockLevel>();
        unlock != nullptr && unlock->window != nullptr) {
        // A pop-up stays active and shows by its scale.
        panels["unlockWindow"] = OpenOf(unlock->window);
        // The scale itself tells a window that is still growing or shrinking from one at rest: at
        // 0.5 it does not count as open, yet it is not fully shut either.
        panels["unlockWindowScale"] = unlock->window->transform().localScale().x;
    }
    // All three keys depend on the window object, so they come and go together. A missing line of
    // text is written as an empty string here, not as null.
    if (const auto* offer = brickvolley::BestRunWindow::instance.get(); offer != nullptr && offer->window != nullptr) {
        panels["bestRunWindow"] = OpenOf(offer->window);
        panels["bestRunLevel"] = offer->level();
        panels["bestRunLine"] = offer->line != nullptr ? offer->line->text : std::string();
    }
    // The menu has the economy's windows too.
    if (!panels.contains("shop")) {
        // Panels writes these three keys whenever there is a game, even if only with null, so the
        // test for the first of them is enough. They are filled in here just for scenes without a
        // game, and a reader finds them in the same place in both.
        panels["shop"] = OpenOf(brickvolley::Shop::instance ? brickvolley::Shop::instance->shop : nullptr);
        panels["noDiamonds"] =
            OpenOf(brickvolley::NoDiamonds::instance ? brickvolley::NoDiamonds::instance->window : nullptr);
        panels["noInternet"] =
            OpenOf(brickvolley::NoInternet::instance ? brickvolley::NoInternet::instance->window : nullptr);
    }
}

// Channels are limited to 0 to 1 before scaling, so 1.2 gives 255 and not 306. Rounding goes to
// the nearest whole number: 0.5 becomes 127.5 and then 128. The order is red, green, blue, alpha.
json ColorBytes(engine::Color color) {
    const auto byte = [](float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); };
    return json::array({byte(color.r), byte(color.g), byte(color.b), byte(color.a)});
}

// The level list: where it stands and every level button its rows show now.
json Levels() {
    const engine::RecyclingList* list = engine::SceneManager::FindObjectOfType<engine::RecyclingList>();
    if (list == nullptr) return nullptr;
    json buttons = json::array();
    for (const engine::GameObject* row : list->rowObjects()) {
        // Only buttons that are active in an active row are listed, so levels scrolled out of the
        // rows in use are absent. A script has to scroll before it can find them.
        if (!row->activeInHierarchy()) continue;
        for (const engine::GameObject* child : row->children()) {
            const auto* select = child->GetComponent<brickvolley::SelectLevel>();
            if (select == nullptr || !child->activeInHierarchy()) continue;
            int earned = 0;
            for (const engine::Image* star : select->stars) {
                // An active star object is not proof of an earned star; its sprite must also have
                // the shape of the lit one. Two lit stars and one active star of another shape
                // give 2.
                if (star != nullptr && star->gameObject().activeSelf() && star->sprite.shape == select->starOn.shape) {
                    ++earned;
                }
            }
            buttons.push_back({
                {"level", select->level},
                {"locked", select->imgLock != nullptr && select->imgLock->gameObject().activeSelf()},
                {"stars", earned},
                {"interactable", select->button != nullptr && select->button->interactable},
                {"effect", select->effect != nullptr && select->effect->activeSelf()},
                {"tint", select->imgLock != nullptr ? ColorBytes(select->imgLock->color) : json(nullptr)},
            });
        }
    }
    // Sorting by level makes the output independent of the order in which the list holds its row
    // objects. The comparison reads each level as an int, so every entry must have that key.
    std::sort(buttons.begin(), buttons.end(),
              [](const json& a, const json& b) { return a["level"].get<int>() < b["level"].get<int>(); });
    return {
        {"scroll", list->scrollPosition()},
        {"maxScroll", list->maxScrollPosition()},
        {"rowHeight", list->rowHeight},
        {"rowCount", list->rowCount},
        {"rowObjects", list->rowObjects().size()},
        {"buttons", std::move(buttons)},
    };
}

// The pool table names each pool and holds a pointer to the manager's member, which is how one
// loop reaches all of them. Only pools marked as board pieces are used, and without a manager the
// result is an empty array, not null.
json Pieces(const ObjectPoolerManager* pools) {
    json pieces = json::array();
    if (pools == nullptr) return pieces;
    for (const auto& entry : ObjectPoolerManager::PoolTable()) {
        if (!entry.boardPiece) continue;
        const brickvolley::ObjectPooler* pool = pools->*entry.pool;
        if (pool == nullptr) continue;
        for (const engine::GameObject* copy : pool->pooledObjects()) {
            if (!copy->activeInHierarchy()) continue;
            const engine::Vec3 position = copy->transform().position();
            json piece = {{"pool", entry.field}, {"x", position.x}, {"y", position.y}};
            // The first component that matches decides what is written, and only an Item has a
            // value. A piece with none of the four components is still listed, with its pool and
            // position alone.
            if (const auto* item = copy->GetComponent<brickvolley::Item>()) {
                piece["stt"] = item->stt;
                piece["value"] = item->value;
            } else if (const auto* laser = copy->GetComponent<brickvolley::ItemLaser>()) {
                piece["stt"] = laser->stt;
            } else if (const auto* plus = copy->GetComponent<brickvolley::ItemPlusBall>()) {
                piece["stt"] = plus->stt;
            } else if (const auto* xoay = copy->GetComponent<brickvolley::ItemXoay>()) {
                piece["stt"] = xoay->stt;
            }
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

// Unlike Pieces, this covers every pool in the table and gives only counts. A pool of 20 copies
// with 3 active reads as 20 copies, 3 in use; a pool the manager does not have is left out.
json Pools(const ObjectPoolerManager* pools) {
    json result = json::object();
    if (pools == nullptr) return result;
    for (const auto& entry : ObjectPoolerManager::PoolTable()) {
        const brickvolley::ObjectPooler* pool = pools->*entry.pool;
        if (pool == nullptr) continue;
        int inUse = 0;
        for (const engine::GameObject* copy : pool->pooledObjects()) inUse += copy->activeInHierarchy() ? 1 : 0;
        result[std::string(entry.field)] = {{"copies", pool->pooledObjects().size()}, {"inUse", inUse}};
    }
    return result;
}

json Prefs() {
    json prefs = json::object();
    for (const auto& entry : engine::Preferences::Store().Entries()) {
        // A stored value can be one of several types. Visiting it keeps that type in the JSON, so
        // a number stays a number and is not turned into text.
        std::visit([&prefs, &entry](const auto& held) { prefs[entry.first] = held; }, entry.second);
    }
    return prefs;
}

// Events keep the order in which Analytics returns them. Parameters become object keys, so if a
// name occurs twice in one event the later value stays.
json Events() {
    json events = json::array();
    for (const engine::AnalyticsEvent& event : engine::Analytics::Events()) {
        json params = json::object();
        for (const auto& param : event.params) {
            std::visit([&params, &param](const auto& held) { params[param.first] = held; }, param.second);
        }
        events.push_back({{"name", event.name}, {"params", params}});
    }
    return events;
}

}  // namespace

// The texts the open panels, the bar and the board show, in the language they are drawn in.
static json ShownTexts() {
    json texts = json::array();
    engine::SceneManager::ForEachObject([&texts](engine::GameObject& object) {
        // A pop-up waits active at scale 0: what it holds is not shown.
        const engine::Vec3 scale = object.transform().lossyScale();
        // The lossy scale includes the parents' scales, so a text whose own scale is 1 is still
        // skipped when the window around it is at 0.
        if (!object.activeInHierarchy() || scale.x == 0.0f || scale.y == 0.0f) return;
        const auto* text = object.GetComponent<engine::Text>();
        // A text also counts as hidden when its component is off, its string is empty or its
        // colour is fully transparent. Any alpha above 0 counts as shown, however faint.
        if (text != nullptr && text->enabled() && !text->text.empty() && text->color.a > 0.0f) {
            texts.push_back(engine::MessageCatalogue::Translate(text->text));
        }
    });
    // The notice is asked of its overlay and not found by the walk over the scene. It is added
    // last, after the scene's own texts.
    if (const std::optional<std::string> notice = engine::NoticeOverlay::Current()) {
        texts.push_back(engine::MessageCatalogue::Translate(*notice));
    }
    return texts;
}

// Works with or without a game in the scene: the game, pool manager and board pointers may each be
// null and are checked here or in the helpers. The static fields are read either way, so they can
// still hold values from an earlier level.
json DumpState() {
    const GameControll* game = GameControll::instane.get();
    const ObjectPoolerManager* pools = ObjectPoolerManager::Instance();
    const engine::GameObject* board = game != nullptr ? game->ObjectPooling.get() : nullptr;
    // Some names occur twice with different sources. The game's ballEnd belongs to the
    // GameControll instance, the one under balls is BallControll's static field; fastForward here
    // is the mode itself, while the one among the panels is its indicator. keysDim and valuesDim
    // are dereferenced directly, so both must be set whenever a dump is taken.
    json state = {
        {"scene", engine::SceneManager::ActiveScene().buildIndex()},
        {"frame", engine::Time::frameCount()},
        {"time", engine::Time::time()},
        {"timeScale", engine::Time::timeScale()},
        {"fastForward", brickvolley::FastForward::instance && brickvolley::FastForward::instance->on()},
        {"game", GameFields(game)},
        {"keysDim", *GameControll::keysDim},
        {"valuesDim", *GameControll::valuesDim},
        {"pieces", Pieces(pools)},
        {"pools", Pools(pools)},
        {"balls",
         {{"active", engine::SceneManager::CountActiveWithTag("ball")},
          {"ballEnd", BallControll::ballEnd},
          {"ballEndShow", BallControll::ballEndShow},
          {"duplicate", BallControll::duplicate},
          {"posEnd", Vector(BallControll::posEnd)},
          {"positions", BallPositions()}}},
        {"board", board != nullptr ? Vector(board->transform().position().xy()) : json(nullptr)},
        {"panels", Panels(game)},
        {"back", {{"game", brickvolley::BackDeviceGame::status}, {"start", brickvolley::BackDeviceStart::status}}},
        {"sound", brickvolley::SettingPause::sound},
        {"levelUnlock", brickvolley::SelectLevel::levelUnlock},
        {"levels", Levels()},
        {"endgame", Endgame(game)},
        {"hud", Hud(game)},
        {"continue", Continue()},
        {"checkWatchedVideos", brickvolley::CheckGameEndFail::checkWatchedVideos},
        {"walls", Walls()},
        {"edges", Edges()},
        {"warning", Animation(game != nullptr ? game->dangreous : nullptr)},
        {"network", engine::Network::IsReachable()},
        {"prefs", Prefs()},
        {"diamonds", engine::Preferences::Obscured().GetInt("diamonds")},
        {"events", Events()},
        {"ads", AdsDump()},
        {"remote", RemoteDump()},
        {"links", LinksState()},
        {"leaderboard", LeaderboardState()},
        {"toasts", ToastsState()},
        {"feed", FeedState()},
        {"notifications", NotificationsState()},
        {"log", engine::log::Lines()},
    };
    // Without a game Panels gave null; an empty object in its place lets the dialogs be added in
    // the same way in every scene.
    if (state["panels"].is_null()) state["panels"] = json::object();
    AddDialogs(state["panels"]);
    // The notice on screen and how many wait behind it; whether the file takes the player's changes.
    const std::optional<std::string> notice = engine::NoticeOverlay::Current();
    // The text is null when no notice is up, but the block and its count of waiting notices are
    // always written.
    state["notice"] = {{"text", notice ? json(*notice) : json(nullptr)},
                       {"waiting", engine::NoticeOverlay::WaitingCount()}};
    state["saving"] = engine::Preferences::Store().health().saving;
    const engine::Button* focused = engine::FocusNavigator::focused();
    // The focused button is named by its binding, and null means that no button has the focus.
    // Focus is reported whether or not a gamepad is connected.
    state["gamepad"] = {{"connected", engine::Gamepad::connected()},
                        {"focused", focused != nullptr ? json(focused->binding) : json(nullptr)}};
    state["language"] = engine::MessageCatalogue::language();
    state["replays"] = ReplaysKept();
    state["texts"] = ShownTexts();
    return state;
}

}  // namespace app
