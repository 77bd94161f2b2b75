#include "app/dump.h"

#include "app/service_dump.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gfx/text_mesh.h"
#include "engine/os/analytics.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preferences.h"
#include "game/ball_controll.h"
#include "game/game_controll.h"
#include "game/item.h"
#include "game/item_laser.h"
#include "game/item_plus_ball.h"
#include "game/item_xoay.h"
#include "game/object_pooler_manager.h"

namespace app {
namespace {

using nlohmann::json;
using brickvolley::BallControll;
using brickvolley::GameControll;
using brickvolley::ObjectPoolerManager;

json Vector(engine::Vec2 vector) { return json::array({vector.x, vector.y}); }

json ActiveOf(const engine::GameObject* object) {
    return object != nullptr ? json(object->activeInHierarchy()) : json(nullptr);
}

json GameFields(const GameControll* game) {
    if (game == nullptr) return nullptr;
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

json Panels(const GameControll* game) {
    if (game == nullptr) return nullptr;
    const engine::GameObject* startText =
        game->txtSllBallStart != nullptr ? &game->txtSllBallStart->gameObject() : nullptr;
    return {
        {"panelEndgame", ActiveOf(game->panelEndgame)},
        {"panelPause", ActiveOf(game->panelPause)},
        {"panelContinue", ActiveOf(game->panelContinue)},
        {"tutorial", ActiveOf(game->tutorial)},
        {"x2", ActiveOf(game->x2)},
        {"dangreous", ActiveOf(game->dangreous)},
        {"groupShootBall", ActiveOf(game->groupShootBall)},
        {"groupBallComeBack", ActiveOf(game->groupBallComeBack)},
        {"ballDim", ActiveOf(game->ballDim)},
        {"ballImageStart", ActiveOf(game->ballImageStart)},
        {"ballImageEnd", ActiveOf(game->ballImageEnd)},
        {"txtSllBallStart", ActiveOf(startText)},
    };
}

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
    for (const auto& [key, value] : engine::Preferences::Store().Entries()) {
        std::visit([&prefs, &key](const auto& held) { prefs[key] = held; }, value);
    }
    return prefs;
}

json Events() {
    json events = json::array();
    for (const engine::AnalyticsEvent& event : engine::Analytics::Events()) {
        json params = json::object();
        for (const auto& [key, value] : event.params) {
            std::visit([&params, &key](const auto& held) { params[key] = held; }, value);
        }
        events.push_back({{"name", event.name}, {"params", params}});
    }
    return events;
}

}  // namespace

json DumpState() {
    const GameControll* game = GameControll::instane.get();
    const ObjectPoolerManager* pools = ObjectPoolerManager::Instance();
    const engine::GameObject* board = game != nullptr ? game->ObjectPooling.get() : nullptr;
    json state = {
        {"scene", engine::SceneManager::ActiveScene().buildIndex()},
        {"frame", engine::Time::frameCount()},
        {"time", engine::Time::time()},
        {"timeScale", engine::Time::timeScale()},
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
          {"posEnd", Vector(BallControll::posEnd)}}},
        {"board", board != nullptr ? Vector(board->transform().position().xy()) : json(nullptr)},
        {"panels", Panels(game)},
        {"prefs", Prefs()},
        {"diamonds", engine::Preferences::Obscured().GetInt("diamonds")},
        {"events", Events()},
        {"leaderboard", LeaderboardState()},
        {"toasts", ToastsState()},
        {"links", LinksState()},
        {"feed", FeedState()},
        {"notifications", NotificationsState()},
        {"log", engine::log::Lines()},
    };
    return state;
}

}  // namespace app
