/*
 * Plays a recorded run again without a window and judges whether it ends as recorded. A replay is
 * read, checked against the level data, run frame by frame through the game's own scenes, and its
 * outcome compared with the recorded one. Scenes and recorder are shared by the whole process, so
 * the check of a reported score starts a second process with `replay FILE --verify` and reads its
 * verdict through a pipe. The JSON line and exit code of that command are thus also a protocol
 * between the two processes, and both ends must change together.
 */
#include "app/replay_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <array>
#include <cstdlib>
#include <ostream>
#include <vector>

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

// The seed, the replay and the level number are all set before the play scene loads, so the level
// starts from them. The scenes are reset at the end, which discards whatever scene was loaded
// before the call.
ReplayVerdict PlayReplayHeadless(const Replay& replay) {
    brickvolley::scenes::StartFreshRun(replay.seed);
    ReplayRecorder::Play(replay);
    brickvolley::GameControll::levelPlaying = replay.level;
    engine::SceneManager::LoadSceneNow(brickvolley::scenes::kPlay);
    // A run that goes on past its recorded end by a minute of play has gone its own way.
    const std::uint64_t limit = std::uint64_t{replay.outcome.frames} + 3600;
    std::uint64_t frames = 0;
    // Two bounds, since the recorder's frame count need not advance with each RunFrame. For a run
    // recorded at 1200 frames the limit is 4800: the loop stops once the recorder passes 4800, or
    // after 9600 calls even if its count stands still.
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

std::optional<std::string> CheckReportedLevel(std::int64_t score, const std::string& replayBytes,
                                              const std::filesystem::path& dataFolder,
                                              const std::filesystem::path& executable) {
    if (score <= 1) return std::nullopt;
    if (replayBytes.empty()) return "no replay came with it";
    std::string error;
    const std::optional<Replay> replay = Replay::Decode(replayBytes, error);
    if (!replay) return error;
    if (replay->outcome.end != brickvolley::ReplayEnd::Won) return "its replay is not a win";
    // Winning level N proves reaching N + 1 or anything lower: a replay of level 6 supports a
    // score of 7, while 8 is refused because 6 + 1 < 8.
    if (std::int64_t{replay->level} + 1 < score) {
        return "its replay wins level " + std::to_string(replay->level) + ", which does not reach level " +
               std::to_string(score);
    }
    // The check plays a whole level with the game's scenes, which are this process's own: a copy of the
    // game does it, so the frame loop goes on meanwhile.
    std::string file = (std::filesystem::temp_directory_path() / "brickvolley-proof-XXXXXX").string();
    // mkstemp creates the file and writes its real name over the X's in `file`, so every return
    // after this point has to remove it.
    const int descriptor = mkstemp(file.data());
    if (descriptor < 0) return "the check found no place for the replay";
    const bool written = write(descriptor, replayBytes.data(), replayBytes.size()) ==
                         static_cast<ssize_t>(replayBytes.size());
    close(descriptor);
    int pipes[2];
    // After a failed or short write the pipe is never created, so only the file needs cleaning up
    // here.
    if (!written || pipe(pipes) != 0) {
        std::filesystem::remove(file);
        return "the check could not start";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    std::vector<std::string> arguments{"brickvolley", "--data", dataFolder.string(), "replay", file, "--verify"};
    std::vector<char*> argv;
    // argv points into the strings of `arguments`, which must be complete before this loop and
    // stay unchanged until the spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading, or read would never report end of
    // file and the loop below would hang.
    close(pipes[1]);
    std::string output;
    if (spawned == 0) {
        std::array<char, 4096> buffer{};
        for (ssize_t got; (got = read(pipes[0], buffer.data(), buffer.size())) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            output.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
    close(pipes[0]);
    int status = 0;
    // Waiting comes after the pipe is drained: a child blocked on a full pipe would never exit.
    if (spawned == 0) waitpid(child, &status, 0);
    std::filesystem::remove(file);
    if (spawned != 0) return "the check could not start";
    // Parsing with exceptions off turns empty or malformed output into a discarded value, which
    // fails the is_object tests below.
    const nlohmann::json line = nlohmann::json::parse(output.substr(0, output.find('\n')), nullptr, false);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && line.is_object() && line.value("matches", false)) {
        return std::nullopt;
    }
    if (line.is_object() && line.contains("difference")) {
        return "its replay does not play back as recorded (" + line["difference"].get<std::string>() + ")";
    }
    // A replay refused by LoadReplayForData ends up here, as the child then prints no JSON line
    // and its stderr is dropped.
    return "its replay does not fit the game's level data";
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
    // Written only on a mismatch; CheckReportedLevel takes its presence as the reason to report.
    if (!verdict.matches) line["difference"] = verdict.difference;
    out << line.dump() << '\n';
    if (!verdict.matches) errors << "brickvolley: the replay does not match its recording: " << verdict.difference << '\n';
    return verdict.matches ? 0 : 1;
}

}  // namespace app
