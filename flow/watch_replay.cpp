/*
 * Swaps the player's preference store for an in-memory copy while a recorded run plays, then puts
 * it back. One static State holds the whole watch, so there is one at a time: Start fills it, End
 * winds it down and the other methods read or adjust it. BestRun supplies a replay checked against
 * the level data, Start hands it to ReplayRecorder, and the recorder's outcome later drives over()
 * and verdict(). Back is End plus the caller's callback; End alone drops that callback.
 */
#include "flow/watch_replay.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/os/analytics.h"
#include "engine/store/preference_store.h"
#include "engine/store/preferences.h"
#include "flow/diamond_wallet.h"
#include "game/data_string.h"
#include "game/replay_recorder.h"

namespace brickvolley {
namespace {

// The store a watch plays in. Held in a struct so the store, which cannot move, is made in place.
struct Sandbox {
    engine::PreferenceStore store = engine::PreferenceStore::InMemory();
};

struct State {
    bool watching = false;
    WatchReplay::From from = WatchReplay::From::EndPanel;
    std::int32_t level = 0;
    std::function<void()> back;
    // Owns the store that the preferences point at during a watch, so it must live until End has
    // switched them back.
    std::unique_ptr<Sandbox> sandbox;
    engine::PreferenceStore* player = nullptr;
    // Whether analytics were already held before the watch; End restores this value instead of
    // simply releasing them.
    bool analyticsWereHeld = false;
    // An index into kSpeeds, not the speed itself.
    std::size_t speed = 0;
    bool paused = false;
    ReplayOutcome recorded;
};

State& Self() {
    static State state;
    return state;
}

// The player's settings, progress and balance as they stand, so the watched level looks and sounds as the
// player's own would; only the saved game is left out, so the level starts afresh.
std::unique_ptr<Sandbox> CopyOfPlayersPreferences() {
    auto sandbox = std::make_unique<Sandbox>();
    for (const auto& entry : engine::Preferences::Store().Entries()) {
        const std::string& key = entry.first;
        std::visit(
            [&sandbox, &key](const auto& held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, std::int32_t>) {
                    sandbox->store.SetInt(key, held);
                } else if constexpr (std::is_same_v<Held, float>) {
                    sandbox->store.SetFloat(key, held);
                } else {
                    sandbox->store.SetString(key, held);
                }
            },
            entry.second);
    }
    // The balance goes in through the obscured view under the wallet's key. It is read here while
    // the player's store is still the one in use.
    sandbox->store.Obscured().SetInt(DiamondWallet::kKey, DiamondWallet::Balance());
    sandbox->store.SetInt(DataString::playing, 0);
    return sandbox;
}

}  // namespace

std::optional<Replay> WatchReplay::BestRun(std::int32_t level) {
    if (ReplayRecorder::folder().empty() || level < 1) return std::nullopt;
    const std::filesystem::path file = ReplayRecorder::BestFile(level);
    // Taking an error code keeps the file check from throwing; a file that is absent gives
    // nothing, without a warning.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(file, missing)) return std::nullopt;
    std::string error;
    std::optional<Replay> replay = Replay::ReadFile(file, error);
    // The level written inside the file must match too, so a replay of level 7 stored under level
    // 5 is refused.
    if (replay && replay->level == level && ReplayRecorder::FitsData(*replay, error)) return replay;
    engine::log::Warn("the best run of level " + std::to_string(level) + " cannot be watched: " + error);
    return std::nullopt;
}

void WatchReplay::Start(Replay replay, From from, std::function<void()> back) {
    // A watch still running is ended first. Otherwise the copy below would be taken from the old
    // sandbox, and End would later restore that instead of the player's store.
    End();
    State& self = Self();
    // What the player did up to now is on its way to the disk before their store steps aside.
    engine::Preferences::SaveInBackground();
    self.sandbox = CopyOfPlayersPreferences();
    // Remembered before Use replaces it, as End needs this pointer to switch back.
    self.player = engine::Preferences::InUse();
    engine::Preferences::Use(&self.sandbox->store);
    self.analyticsWereHeld = engine::Analytics::held();
    engine::Analytics::SetHeld(true);
    self.watching = true;
    self.from = from;
    self.level = replay.level;
    self.back = std::move(back);
    self.speed = 0;
    self.paused = false;
    // Copied out before the replay is moved to the recorder, for verdict() to compare with.
    self.recorded = replay.outcome;
    engine::log::Info("watching the best run of level " + std::to_string(replay.level) + " (" +
                      EndName(replay.outcome.end) + ", score " + std::to_string(replay.outcome.score) + ")");
    ReplayRecorder::Play(std::move(replay));
}

bool WatchReplay::watching() { return Self().watching; }
WatchReplay::From WatchReplay::from() { return Self().from; }
std::int32_t WatchReplay::level() { return Self().watching ? Self().level : 0; }

void WatchReplay::Back() {
    // Taken out before End clears it, and run after End, so the callback finds the player's
    // preferences in use and may start another watch. A second Back finds it empty.
    std::function<void()> back = std::move(Self().back);
    End();
    if (back) back();
}

void WatchReplay::End() {
    State& self = Self();
    if (!self.watching) return;
    // Must come while watching is still true: SetPaused returns early otherwise, and game time
    // would stay suspended.
    SetPaused(false);
    engine::log::Info("back from watching level " + std::to_string(self.level));
    if (ReplayRecorder::mode() == ReplayRecorder::Mode::Playing) ReplayRecorder::Stop();
    // The preferences leave the sandbox before it is destroyed, so they never point at a dead
    // store.
    engine::Preferences::Use(self.player);
    self.sandbox.reset();
    self.player = nullptr;
    engine::Analytics::SetHeld(self.analyticsWereHeld);
    self.watching = false;
    self.level = 0;
    self.back = nullptr;
    self.speed = 0;
}

int WatchReplay::speed() { return Self().watching ? kSpeeds[Self().speed] : 1; }

void WatchReplay::NextSpeed() {
    State& self = Self();
    // The index goes 0, 1, 2 and then (2 + 1) % 3 = 0, which is 1x, 3x, 10x and 1x again.
    if (self.watching) self.speed = (self.speed + 1) % std::size(kSpeeds);
}

bool WatchReplay::paused() { return Self().paused; }

void WatchReplay::SetPaused(bool paused) {
    State& self = Self();
    // Outside a watch this does nothing, so game time is suspended or released here only on a real
    // change during one.
    if (!self.watching || self.paused == paused) return;
    self.paused = paused;
    // Game time stands still as it does under a full-screen ad; the replay counts only frames in which it moves.
    engine::Time::SetSuspended(paused);
}

void WatchReplay::TogglePause() { SetPaused(!Self().paused); }

bool WatchReplay::over() { return Self().watching && ReplayRecorder::playedOutcome().has_value(); }

std::string WatchReplay::verdict() {
    const State& self = Self();
    const auto& played = ReplayRecorder::playedOutcome();
    if (!self.watching || !played) return "";
    // A difference is reported before the result, so "as recorded" appears only when
    // FirstDifference finds none.
    if (const auto difference = FirstDifference(self.recorded, *played)) return "not as recorded: " + *difference;
    return std::string(EndName(played->end)) + ", score " + std::to_string(played->score) + ", as recorded";
}

}  // namespace brickvolley
