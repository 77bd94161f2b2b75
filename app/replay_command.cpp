#include "app/replay_command.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/script_runner.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "game/game_controll.h"
#include "game/replay_recorder.h"
#include "scenes/scenes.h"

namespace app {

using brickvolley::Replay;
using brickvolley::ReplayRecorder;

std::optional<Replay> LoadReplayForData(const std::filesystem::path& file, std::ostream& errors) {
    std::string error;
    std::optional<Replay> replay = Replay::ReadFile(file, error);
    if (!replay) {
        errors << "brickvolley: " << error << '\n';
        return std::nullopt;
    }
    if (!ReplayRecorder::FitsData(*replay, error)) {
        errors << "brickvolley: the replay of level " << replay->level << " is refused: " << error << '\n';
        return std::nullopt;
    }
    return replay;
}

ReplayVerdict PlayReplayHeadless(const Replay& replay) {
    brickvolley::scenes::StartFreshRun(replay.seed);
    ReplayRecorder::Play(replay);
    brickvolley::GameControll::levelPlaying = replay.level;
    engine::SceneManager::LoadSceneNow(brickvolley::scenes::kPlay);
    // A run that goes on past its recorded end by a minute of play has gone its own way.
    const std::uint64_t limit = std::uint64_t{replay.outcome.frames} + 3600;
    std::uint64_t frames = 0;
    while (!ReplayRecorder::playedOutcome() && frames < limit * 2) {
        engine::FrameLoop::RunFrame(ScriptRunner::kFrameSeconds);
        ++frames;
        if (ReplayRecorder::frame() > limit) break;
    }
    ReplayVerdict verdict;
    if (const auto& played = ReplayRecorder::playedOutcome()) {
        verdict.ended = true;
        verdict.played = *played;
        const std::optional<std::string> difference = brickvolley::FirstDifference(replay.outcome, *played);
        verdict.matches = !difference;
        if (difference) verdict.difference = *difference;
    } else {
        verdict.played.frames = ReplayRecorder::frame();
        verdict.difference = "end: recorded " + std::string(brickvolley::EndName(replay.outcome.end)) + " at frame " +
                             std::to_string(replay.outcome.frames) + ", played on past frame " +
                             std::to_string(verdict.played.frames) + " without an end";
    }
    ReplayRecorder::Stop();
    engine::SceneManager::Reset(true);
    return verdict;
}

int VerifyReplay(const std::filesystem::path& file, std::ostream& out, std::ostream& errors) {
    const std::optional<Replay> replay = LoadReplayForData(file, errors);
    if (!replay) return 1;
    const ReplayVerdict verdict = PlayReplayHeadless(*replay);
    nlohmann::json line{{"level", replay->level},
                        {"won", verdict.played.end == brickvolley::ReplayEnd::Won},
                        {"end", brickvolley::EndName(verdict.played.end)},
                        {"score", verdict.played.score},
                        {"stars", verdict.played.stars},
                        {"turns", verdict.played.turns},
                        {"frames", verdict.played.frames},
                        {"matches", verdict.matches}};
    if (!verdict.matches) line["difference"] = verdict.difference;
    out << line.dump() << '\n';
    if (!verdict.matches) errors << "brickvolley: the replay does not match its recording: " << verdict.difference << '\n';
    return verdict.matches ? 0 : 1;
}

}  // namespace app
