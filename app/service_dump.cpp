/*
 * Builds JSON snapshots of the platform services at the moment of each call. Every public function
 * returns a separate object and keeps nothing between calls. Some values come from service-wide
 * records such as reports, toasts and plugin calls, while others are gathered by walking the game
 * objects that SceneManager visits. The helpers at the top turn feed entries and plugin arguments
 * into JSON for the functions below. Missing data is written as null under its usual key, so the
 * set of keys stays the same for a reader.
 */
#include "app/service_dump.h"

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/gfx/texture.h"
#include "engine/os/link_opener.h"
#include "engine/os/local_clock.h"
#include "engine/os/toast.h"
#include "engine/sdk/leaderboard_service.h"
#include "engine/sdk/notification_plugin.h"
#include "engine/core/scene.h"
#include "services/ads_item.h"
#include "services/google_play_services.h"
#include "services/more_app_controller.h"

namespace app {
namespace {

using nlohmann::json;
using brickvolley::MoreApp::AdsItemType2;

// Only the picture's size is written, not its pixels. An entry without a sprite keeps the key with
// null, which tells a missing picture from one of zero width.
json Entry(const AdsItemType2& entry) {
    json picture = nullptr;
    if (entry.sprite) picture = {{"width", entry.sprite->width()}, {"height", entry.sprite->height()}};
    return {{"storeUrl", entry.storeUrl}, {"imageUrl", entry.imageUrl}, {"title", entry.title},
            {"description", entry.description}, {"stars", entry.stars}, {"sprite", picture}};
}

json Optional(const std::optional<AdsItemType2>& entry) { return entry ? Entry(*entry) : json(nullptr); }

// The generic lambda is instantiated for each type the variant can hold, so a value keeps its own
// JSON type instead of becoming text. Wrapping it in json gives every branch the same return type,
// which std::visit requires.
json Value(const engine::BridgeValue& value) {
    return std::visit([](const auto& held) { return json(held); }, value);
}

}  // namespace

json LeaderboardState() {
    const engine::sdk::LeaderboardService& service = engine::sdk::LeaderboardService::Instance();
    // Starting from an explicit array makes an empty list print as [] rather than null.
    json reports = json::array();
    for (const auto& report : service.reports()) {
        // An empty refusal text becomes null, so a reader can test for a refusal without comparing
        // strings.
        reports.push_back({{"leaderboard", report.leaderboardId}, {"score", report.score}, {"success", report.success}, {"refused", report.refused.empty() ? json(nullptr) : json(report.refused)}});
    }
    // Score-report routines still waiting, on every GooglePlayServices of the loaded scenes.
    std::size_t routines = 0;
    // The count is a sum over owners: two objects whose services run 1 and 2 routines give 3, and
    // objects without the component add nothing.
    engine::SceneManager::ForEachObject([&routines](engine::GameObject& object) {
        if (const auto* services = object.GetComponent<brickvolley::GooglePlayServices>()) {
            routines += engine::RoutineScheduler::RunningCount(*services);
        }
    });
    // Any value other than SignIn and Report falls through to "none".
    const char* failNext = service.failNext() == engine::sdk::LeaderboardService::Failure::SignIn   ? "signin"
                           : service.failNext() == engine::sdk::LeaderboardService::Failure::Report ? "report"
                                                                                                    : "none";
    return {{"signedIn", service.IsSignedIn()},
            {"configurations", service.configurations()},
            {"activations", service.activations()},
            {"signIns", service.signIns()},
            {"reports", reports},
            {"routinesPending", routines},
            {"callbacksPending", service.pendingCallbacks()},
            {"screenShown", service.screenShown()},
            {"screensOpened", service.screensOpened()},
            {"failNext", failNext}};
}

json ToastsState() {
    json shown = json::array();
    for (const engine::Toast& toast : engine::Toast::Shown()) {
        // Any duration other than LENGTH_LONG is written as "short".
        shown.push_back({{"text", toast.text()}, {"duration", toast.duration() == engine::Toast::LENGTH_LONG ? "long" : "short"}});
    }
    return {{"shown", shown}};
}

json LinksState() {
    return {{"requested", engine::LinkOpener::Opened()}, {"refused", engine::LinkOpener::Refused()}};
}

json FeedState() {
    // May be null. The url, isShowing and the tiles don't depend on the instance, so they are
    // still reported then.
    const brickvolley::MoreAppController* controller = brickvolley::MoreAppController::instance.get();
    json tiles = json::array();
    engine::SceneManager::ForEachObject([&tiles](engine::GameObject& object) {
        if (const auto* tile = object.GetComponent<brickvolley::AdsItem>()) {
            tiles.push_back({{"imageindex", tile->imageindex},
                             {"isLoaded", tile->isLoaded},
                             {"isdone", tile->isdone},
                             {"AppStoreUrl", tile->AppStoreUrl}});
        }
    });
    // Stays null unless there is both a controller and a feed record; the null test must come
    // before adsinfo is read.
    json record = nullptr;
    if (controller != nullptr && controller->adsinfo) {
        const auto& info = *controller->adsinfo;
        json small = json::array();
        for (const auto& entry : info.smart_more_app.small_ad) small.push_back(Entry(entry));
        record = {{"number_level_passed_to_rate",
                   info.number_level_passed_to_rate ? json{{"rate_condition", info.number_level_passed_to_rate->rate_condition}}
                                                    : json(nullptr)},
                  {"smart_more_app", {{"big_ad", Optional(info.smart_more_app.big_ad)}, {"small_ad", small}}},
                  {"more_app", Optional(info.more_app)}};
    }
    // The null test short-circuits, so without a controller isLoaded is false.
    return {{"url", brickvolley::MoreAppController::Url},
            {"isLoaded", controller != nullptr && controller->isLoaded},
            {"isShowing", brickvolley::MoreAppController::isShowing},
            {"adsinfo", record},
            {"tiles", tiles}};
}

json NotificationsState() {
    json calls = json::array();
    for (const engine::sdk::PluginCall& call : engine::sdk::NotificationPlugin::Calls()) {
        json arguments = json::array();
        // Arguments are appended in the order the call holds them, so their position in the array
        // identifies them.
        for (const engine::BridgeValue& value : call.arguments) arguments.push_back(Value(value));
        calls.push_back({{"method", call.method}, {"arguments", arguments}});
    }
    json schedule = json::array();
    for (const auto& reminder : engine::sdk::NotificationPlugin::Schedule()) {
        // The fire time goes through FormatUtc while the clock below goes through Format, so check
        // both formats before comparing the two strings.
        schedule.push_back({{"id", reminder.id}, {"title", reminder.title}, {"content", reminder.content},
                            {"fireAt", engine::LocalClock::FormatUtc(reminder.fireAt)}});
    }
    return {{"calls", calls},
            {"schedule", schedule},
            {"appActivity", engine::sdk::NotificationPlugin::appActivity()},
            {"poster", engine::sdk::NotificationPlugin::posterName()},
            {"clock", engine::LocalClock::Format(engine::LocalClock::Now())}};
}

}  // namespace app
