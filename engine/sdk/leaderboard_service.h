// Stand-in for the online leaderboard service of the phone, with the
// service's shape: a client configuration that is built and installed, an
// activation that makes it the game's social platform, a local player who
// signs in, score reports to a leaderboard by its identifier, and the
// service's own leaderboard screen. Sign-in and reports complete on the main
// thread after a simulated delay. The boards are kept in a file (the profile
// folder's leaderboard.json) with a few simulated rivals on them; the screen
// is an overlay that lists the ranks with the player's own row marked.
//
// Calls made in a state the real service would refuse throw
// LeaderboardServiceError, which callers are expected to catch and log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/background_jobs.h"

namespace engine::sdk {

class LeaderboardServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The service's client configuration. The defaults are all a game without saved games needs.
struct LeaderboardClientConfiguration {
    bool enableSavedGames = false;
    bool requestEmail = false;
    bool hidePopups = false;

    class Builder;
};

/// Builds a configuration; `Builder().Build()` is the default one.
class LeaderboardClientConfiguration::Builder {
public:
    Builder& EnableSavedGames() {
        configuration_.enableSavedGames = true;
        return *this;
    }
    LeaderboardClientConfiguration Build() const { return configuration_; }

private:
    LeaderboardClientConfiguration configuration_;
};

/// One leaderboard line: a player and the best score reported.
struct LeaderboardEntry {
    std::string player;
    std::int64_t score = 0;
    bool self = false;
};

/// A report as the service received it.
struct LeaderboardReport {
    std::string leaderboardId;
    std::int64_t score = 0;
    bool success = false;
    /// Why the service refused it: its proof did not hold. Empty for a report taken or failed otherwise.
    std::string refused;
};

class LeaderboardService {
public:
    /// Checks a report's proof (a replay, as bytes) off the main thread: nothing when it holds, else why not.
    /// The service knows nothing of what the proof is; the game installs the check.
    using ReplayVerifier = std::function<std::optional<std::string>(std::int64_t score, const std::string& leaderboardId,
                                                                    const std::string& replay)>;

    /// What the next calls do: succeed, or fail their sign-ins or their reports.
    enum class Failure { None, SignIn, Report };

    struct Setup {
        /// Where the boards are kept; none keeps them in memory (tests, scripts).
        std::optional<std::filesystem::path> boardFile;
        /// Leaderboard identifiers and the titles their screen shows.
        std::map<std::string, std::string> leaderboards;
        /// The local player's name on the boards.
        std::string playerName = "You";
        float signInDelaySeconds = 1.0f;
        float reportDelaySeconds = 0.5f;
        /// Rivals put on a new board, so a first look is not an empty list.
        std::vector<LeaderboardEntry> rivals;
    };

    /// Replaces the service with a fresh one (signed out, not configured) over `setup`; reads the kept boards.
    static void Install(Setup setup);
    /// The service of this run.
    static LeaderboardService& Instance();

    /// Installs the client configuration (before Activate).
    static void InitializeInstance(const LeaderboardClientConfiguration& configuration);
    /// Makes the service the game's social platform.
    static void Activate();

    bool IsSignedIn() const { return signedIn_; }
    /// A sign-in has started and not completed yet.
    bool signingIn() const { return signInUnderWay_; }
    /// Signs the local player in; `done(success)` runs on the main thread after the sign-in delay.
    /// Throws when the service was never configured and activated.
    void SignIn(std::function<void(bool)> done);
    /// Reports `score` with its proof; `done(success)` runs after the report delay and, with a verifier
    /// installed, once the proof was checked on a worker thread. Throws when nobody is signed in.
    void ReportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool)> done,
                     std::string replay = {});
    /// With a verifier, a report counts only when its replay proves it; without one every report counts.
    static void SetReplayVerifier(ReplayVerifier verifier);
    ~LeaderboardService();
    /// Opens the leaderboard screen over the game. Throws without network reachability.
    void ShowLeaderboardUI();
    /// Closes the screen (its Close button and the back key do this).
    void CloseLeaderboardUI();
    bool screenShown() const;

    /// The script's switch: the next sign-ins or reports fail, or everything succeeds again.
    void FailNext(Failure failure) { failNext_ = failure; }
    Failure failNext() const { return failNext_; }

    // What happened, for dumps and tests.
    int configurations() const { return configurations_; }
    int activations() const { return activations_; }
    bool activated() const { return activated_; }
    const std::vector<bool>& signIns() const { return signIns_; }
    const std::vector<LeaderboardReport>& reports() const { return reports_; }
    int screensOpened() const { return screensOpened_; }
    /// Callbacks still to come.
    int pendingCallbacks() const { return pendingCallbacks_; }
    /// Ranked lines of a board, best first, the local player among them once a score of theirs arrived.
    std::vector<LeaderboardEntry> Board(const std::string& leaderboardId) const;
    /// The title of a board, or its identifier.
    std::string Title(const std::string& leaderboardId) const;
    const std::map<std::string, std::string>& leaderboards() const { return setup_.leaderboards; }
    const std::string& playerName() const { return setup_.playerName; }

private:
    explicit LeaderboardService(Setup setup);
    void Load();
    void Save() const;
    void Later(float seconds, std::function<void()> work);
    void Record(const std::string& leaderboardId, std::int64_t score, bool fail, const std::string& why,
                const std::function<void(bool)>& done);
    void Verify(const std::string& leaderboardId, std::int64_t score, std::string replay, std::function<void(bool)> done);

    Setup setup_;
    bool configured_ = false;
    bool activated_ = false;
    bool signedIn_ = false;
    bool signInUnderWay_ = false;
    Failure failNext_ = Failure::None;
    int configurations_ = 0;
    int activations_ = 0;
    int screensOpened_ = 0;
    int pendingCallbacks_ = 0;
    std::vector<bool> signIns_;
    std::vector<LeaderboardReport> reports_;
    // Board identifier → rival lines; the player's best score per board.
    std::map<std::string, std::vector<LeaderboardEntry>> rivals_;
    std::map<std::string, std::int64_t> playerBest_;
    // Checks under way; joined when the service goes.
    BackgroundJobs verifiers_;
};

}  // namespace engine::sdk
