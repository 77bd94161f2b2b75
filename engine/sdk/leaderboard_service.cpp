/*
 * Simulates an online leaderboard with one local player. Configuration, activation, sign-in and
 * score reports have to come in that order, and a step taken too early throws. Answers to sign-ins
 * and reports come through Later, a delayed call that drops its work when the service has been
 * replaced meanwhile. A report then goes either straight to Record, which keeps the player's best
 * score and saves it, or first through Verify, which checks the replay on a worker and returns to
 * the main thread with the verdict.
 */
#include "engine/sdk/leaderboard_service.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/outside_input.h"
#include "engine/core/tween.h"
#include "engine/os/network.h"
#include "engine/sdk/leaderboard_screen.h"

namespace engine::sdk {
namespace {

using nlohmann::json;

// Empty until the first Install. Shared ownership lets delayed work hold a weak reference and
// notice that its service is gone.
std::shared_ptr<LeaderboardService>& Current() {
    static std::shared_ptr<LeaderboardService> service;
    return service;
}

// Kept outside the service, so an installed check survives Install. An empty function means
// reports are recorded unchecked.
LeaderboardService::ReplayVerifier& Verifier() {
    static LeaderboardService::ReplayVerifier verifier;
    return verifier;
}

}  // namespace

LeaderboardService::LeaderboardService(Setup setup) : setup_(std::move(setup)) {}

LeaderboardService::~LeaderboardService() {
    // A check still running finishes first; its answer then finds no service and is dropped.
    verifiers_.WaitAll();
}

void LeaderboardService::SetReplayVerifier(ReplayVerifier verifier) { Verifier() = std::move(verifier); }

void LeaderboardService::Install(Setup setup) {
    // The screen closes first, while the old service is still the current one.
    LeaderboardScreen::Close();
    // Callbacks of the service this replaces hold a weak reference and stay silent.
    Current().reset(new LeaderboardService(std::move(setup)));
    Current()->Load();
}

LeaderboardService& LeaderboardService::Instance() {
    // The default setup has no file and no leaderboards, so reports to such a service fail as
    // unknown boards. Don't keep the returned reference across an Install, which replaces the
    // object.
    if (!Current()) Install({});
    return *Current();
}

void LeaderboardService::InitializeInstance(const LeaderboardClientConfiguration& configuration) {
    LeaderboardService& service = Instance();
    service.configured_ = true;
    ++service.configurations_;
    log::Info(std::string("leaderboard service: client configuration installed (saved games ") +
              (configuration.enableSavedGames ? "on" : "off") + ")");
}

void LeaderboardService::Activate() {
    LeaderboardService& service = Instance();
    // Thrown before anything changes, so a refused activation is not counted.
    if (!service.configured_) throw LeaderboardServiceError("leaderboard service: activated before it was configured");
    service.activated_ = true;
    ++service.activations_;
    log::Info("leaderboard service: active as the social platform");
}

// Runs `work` after the delay if this service is still installed. The lock held during the call
// keeps the service alive, which is why callers may capture `this` in their work. When the service
// was replaced, the work is dropped together with the caller's `done`.
void LeaderboardService::Later(float seconds, std::function<void()> work) {
    ++pendingCallbacks_;
    std::weak_ptr<LeaderboardService> self = Current();
    Tweens::DelayedCall(
        seconds,
        [self, work = std::move(work)] {
            const auto service = self.lock();
            if (!service) return;
            // Lowered before the work runs, so the work no longer counts itself among the pending
            // callbacks.
            --service->pendingCallbacks_;
            work();
        },
        true);
}

void LeaderboardService::SignIn(std::function<void(bool)> done) {
    if (!activated_) throw LeaderboardServiceError("leaderboard service: sign-in before the service was activated");
    const bool reachable = Network::IsReachable();
    // The outcome is settled here, not when the answer arrives: losing the network during the
    // delay changes nothing. The failure switch is read but not cleared, so it lasts until
    // FailNext sets another value.
    const bool fail = failNext_ == Failure::SignIn || !reachable;
    signInUnderWay_ = true;
    log::Info("leaderboard service: signing in");
    LeaderboardScreen::Refresh();
    Later(setup_.signInDelaySeconds, [this, fail, reachable, done = std::move(done)] {
        // The state is updated before `done` runs, so the callback sees the finished sign-in. A
        // failure leaves an earlier successful sign-in in force.
        signInUnderWay_ = false;
        if (!fail) signedIn_ = true;
        signIns_.push_back(!fail);
        log::Info(fail ? std::string("leaderboard service: sign-in failed") + (reachable ? "" : ": no network")
                       : "leaderboard service: signed in as " + setup_.playerName);
        LeaderboardScreen::Refresh();
        if (done) done(!fail);
    });
}

void LeaderboardService::ReportScore(std::int64_t score, const std::string& leaderboardId,
                                     std::function<void(bool)> done, std::string replay) {
    if (!signedIn_) throw LeaderboardServiceError("leaderboard service: score reported while nobody is signed in");
    const bool known = setup_.leaderboards.contains(leaderboardId);
    const bool reachable = Network::IsReachable();
    const bool fail = failNext_ == Failure::Report || !known || !reachable;
    // An unknown board is named before a missing network. A failure that comes from the switch
    // alone has no reason text.
    const std::string why = !known ? ": no such leaderboard" : (!reachable ? ": no network" : "");
    Later(setup_.reportDelaySeconds,
          [this, score, leaderboardId, fail, why, replay = std::move(replay), done = std::move(done)]() mutable {
              // The verifier is looked up when the delay has passed, not when the report was made.
              // A report already bound to fail skips the check, as its score would not be kept
              // anyway.
              if (!fail && Verifier()) {
                  Verify(leaderboardId, score, std::move(replay), std::move(done));
              } else {
                  Record(leaderboardId, score, fail, why, done);
              }
          });
}

// The proof is played on a worker: a whole level takes a moment, and the frame loop must not wait for it.
void LeaderboardService::Verify(const std::string& leaderboardId, std::int64_t score, std::string replay,
                                std::function<void(bool)> done) {
    // Later has already taken its own count off, so the report is counted again for as long as the
    // check runs.
    ++pendingCallbacks_;
    std::weak_ptr<LeaderboardService> self = Current();
    // The job owns copies of all it needs, so installing another verifier does not affect a check
    // under way.
    verifiers_.Run([self, verifier = Verifier(), leaderboardId, score, replay = std::move(replay),
                             done = std::move(done)] {
        std::optional<std::string> refusal;
        try {
            refusal = verifier(score, leaderboardId, replay);
        } catch (const std::exception& error) {
            // An exception becomes a refusal, so the report still gets its answer.
            refusal = std::string("the check failed: ") + error.what();
        }
        // The reports, the screen and `done` are touched on the main thread only. The weak
        // reference is also locked there and not in the job: a worker holding the last reference
        // would run the destructor, which waits for that same worker.
        MainThread::Post([self, leaderboardId, score, refusal, done] {
            const auto service = self.lock();
            if (!service) return;
            --service->pendingCallbacks_;
            if (refusal) {
                // A refused report bypasses Record: it is listed with its reason, and the kept
                // scores and the file stay as they were.
                service->reports_.push_back({leaderboardId, score, false, *refusal});
                log::Warn("leaderboard service: report of " + std::to_string(score) + " to " + leaderboardId +
                          " refused: " + *refusal);
                LeaderboardScreen::Refresh();
                if (done) done(false);
                return;
            }
            service->Record(leaderboardId, score, false, "", done);
        });
    });
}

void LeaderboardService::Record(const std::string& leaderboardId, std::int64_t score, bool fail, const std::string& why,
                                const std::function<void(bool)>& done) {
    reports_.push_back({leaderboardId, score, !fail, {}});
    if (fail) {
        log::Warn("leaderboard service: report of " + std::to_string(score) + " to " + leaderboardId + " failed" + why);
    } else {
        // An existing score is left alone by try_emplace. With 1200 kept and 900 reported, `added`
        // is false and the maximum stays 1200; on a board without a score, 900 goes in as it is.
        auto [best, added] = playerBest_.try_emplace(leaderboardId, score);
        if (!added) best->second = std::max(best->second, score);  // a board keeps the best score
        Save();
        log::Info("leaderboard service: reported " + std::to_string(score) + " to " + leaderboardId);
    }
    LeaderboardScreen::Refresh();
    if (done) done(!fail);
}

void LeaderboardService::ShowLeaderboardUI() {
    if (!Network::IsReachable()) throw LeaderboardServiceError("leaderboard service: cannot show the leaderboards: no network");
    ++screensOpened_;
    log::Info("leaderboard service: leaderboard screen shown");
    LeaderboardScreen::Open();
}

void LeaderboardService::CloseLeaderboardUI() {
    if (!LeaderboardScreen::shown()) return;
    LeaderboardScreen::Close();
    log::Info("leaderboard service: leaderboard screen closed");
}

bool LeaderboardService::screenShown() const { return LeaderboardScreen::shown(); }

std::vector<LeaderboardEntry> LeaderboardService::Board(const std::string& leaderboardId) const {
    std::vector<LeaderboardEntry> lines;
    if (const auto found = rivals_.find(leaderboardId); found != rivals_.end()) lines = found->second;
    if (const auto best = playerBest_.find(leaderboardId); best != playerBest_.end()) {
        // Added after the rivals, which the stable sort relies on: rivals at 500 and 300 with the
        // player at 500 give rival 500, player 500, rival 300.
        lines.push_back({setup_.playerName, best->second, true});
    }
    // Best first; on a tie the player who got there first stays ahead, and rivals were there first.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
    return lines;
}

std::string LeaderboardService::Title(const std::string& leaderboardId) const {
    const auto found = setup_.leaderboards.find(leaderboardId);
    return found != setup_.leaderboards.end() ? found->second : leaderboardId;
}

void LeaderboardService::Load() {
    // Rivals come from the setup at every load; the file holds only the player's scores.
    for (const auto& [id, title] : setup_.leaderboards) rivals_[id] = setup_.rivals;
    if (!setup_.boardFile) return;
    // The file holds a score per leaderboard: a few hundred bytes, three levels deep.
    const OutsideInput::File read = OutsideInput::ReadFile(*setup_.boardFile, 256 * 1024);
    if (read.outcome == OutsideInput::Outcome::Missing) return;
    if (!read.read()) {
        log::Warn("leaderboard service: " + read.error + "; the player's scores start over");
        return;
    }
    std::string problem;
    // Text that does not parse becomes a null document, so the object test below covers both bad
    // syntax and a wrong shape.
    const json document = OutsideInput::ParseJson(read.text, 8, problem).value_or(json());
    const auto best = document.is_object() ? document.find("playerBest") : document.end();
    if (best == document.end() || !best->is_object()) {
        log::Warn("leaderboard service: " + setup_.boardFile->string() + " is damaged; the player's scores start over");
        return;
    }
    for (const auto& [id, score] : best->items()) {
        // Scores of boards missing from the setup are skipped, and the next Save, which writes
        // only what is in memory, leaves them out of the file.
        if (score.is_number_integer() && setup_.leaderboards.contains(id)) playerBest_[id] = score.get<std::int64_t>();
    }
}

void LeaderboardService::Save() const {
    if (!setup_.boardFile) return;
    json best = json::object();
    for (const auto& [id, score] : playerBest_) best[id] = score;
    // The text goes to a file beside the kept one, which is therefore not truncated during
    // writing. The inner block closes the stream before the rename.
    std::filesystem::path temporary = *setup_.boardFile;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << json{{"version", 1}, {"player", setup_.playerName}, {"playerBest", best}}.dump(2) << '\n';
        if (!out) {
            log::Error("leaderboard service: cannot write " + temporary.string());
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, *setup_.boardFile, error);
    if (error) log::Error("leaderboard service: cannot replace " + setup_.boardFile->string() + ": " + error.message());
}

}  // namespace engine::sdk
