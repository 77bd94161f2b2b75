#include "app/run.h"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <iostream>
#include <sstream>

#include "app/auto_player.h"
#include "app/level_check.h"
#include "app/level_render.h"
#include "app/profile.h"
#include "app/profile_lock.h"
#include "app/replay_command.h"
#include "app/script_runner.h"
#include "app/version.h"
#include "app/window_loop.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/gfx/display.h"
#include "engine/gfx/screen.h"
#include "engine/os/analytics.h"
#include "engine/os/instant_app_cookie.h"
#include "engine/os/link_opener.h"
#include "engine/os/network.h"
#include "engine/os/remote_config.h"
#include "engine/os/web_request.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/leaderboard_service.h"
#include "ads/remote_settings_handler.h"
#include "engine/os/local_clock.h"
#include "engine/sdk/notification_plugin.h"
#include "engine/store/preferences.h"
#include "engine/ui/notice_overlay.h"
#include "game/game_controll.h"
#include "game/level_reader.h"
#include "flow/setting_language.h"
#include "flow/watch_replay.h"
#include "game/replay_recorder.h"
#include "engine/input/input.h"
#include "scenes/scenes.h"
#include "services/more_app_controller.h"
#include "services/platform_services.h"

namespace app {
namespace {

// A second copy on a profile in use would write what it read at its start over the first one's progress.
// Said at once, before anything of the profile is read; in a window the player's one choice is to quit.
int RefuseProfileInUse(bool headless) {
    std::cerr << "brickvolley: " << kProfileInUseNotice << '\n';
    if (!headless) {
        const SDL_MessageBoxButtonData quit{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                            0, "Quit"};
        const std::string text = std::string(kProfileInUseNotice) +
                                 ".\nClose the other window first, or start this one with --profile and another folder.";
        const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr, "Brickvolley", text.c_str(), 1, &quit, nullptr};
        int pressed = 0;
        // Without a display there is no box to show; the line on stderr says it.
        SDL_ShowMessageBox(&box, &pressed);
    }
    return 1;
}

constexpr double kWindowFramesPerSecond = 60.0;

// Plays in the window until the run is over, then calls `finished` with the exit code. On the web this
// returns to the browser before the first frame (see RunWindowLoop): what the frames need lives on the heap.
// With a replay, the window plays that run back instead of taking the player's input.
void PlayInWindow(const Options& options, std::function<void(int)> finished,
                  const std::optional<brickvolley::Replay>& replay = std::nullopt) {
    engine::DisplayOptions displayOptions;
    displayOptions.width = options.windowWidth;
    displayOptions.height = options.windowHeight;
    displayOptions.windowClass = AppId();
    std::unique_ptr<engine::Display> opened = engine::Display::OpenWindow(displayOptions);
    if (!opened) {
        std::cerr << "brickvolley: no window could be opened: is there a display (DISPLAY or WAYLAND_DISPLAY)? "
                     "To run without one, use `brickvolley script FILE`.\n";
        finished(1);
        return;
    }
    struct Window {
        std::unique_ptr<engine::Display> display;
        bool soundStarted = false;
        // The game runs in frames of a sixtieth of a second whatever the display's rate, as it does headless:
        // a level played in the window is then the same run, frame for frame, when its replay plays.
        double pending = 0.0;
    };
    auto window = std::make_shared<Window>();
    window->display = std::move(opened);
    if (replay) {
        // Back from the watch (its bar's button, Escape) ends the run.
        brickvolley::WatchReplay::Start(*replay, brickvolley::WatchReplay::From::Command,
                                        [] { engine::Application::Quit(0); });
        brickvolley::GameControll::levelPlaying = replay->level;
        engine::SceneManager::LoadSceneNow(brickvolley::scenes::kPlay);
    } else {
        engine::SceneManager::LoadSceneNow(brickvolley::scenes::kBoot);
    }

    const auto frame = [window](double seconds) -> FrameOutcome {
        engine::Display& display = *window->display;
        // Closing the window quits like the exit dialog's Yes.
        if (!display.PollEvents()) engine::Application::Quit(0);
        if (engine::Application::quitRequested()) return {false, 0.0};
        // Like a phone app in the background, a minimised game stands still: no countdown runs out meanwhile.
        if (display.minimised()) return {true, 0.05};
        window->pending += seconds;
        // Rounded, so a display at sixty frames a second with a little jitter runs one frame each time.
        const long frames = std::lround(window->pending * kWindowFramesPerSecond);
        window->pending -= static_cast<double>(frames) / kWindowFramesPerSecond;
        // A run being watched may go at 3x or 10x.
        const int times = brickvolley::WatchReplay::speed();
        for (long step = 0; step < frames * times && !engine::Application::quitRequested(); ++step) {
            engine::FrameLoop::RunFrame(static_cast<float>(1.0 / kWindowFramesPerSecond));
        }
        display.Render();
        if (!window->soundStarted) {
            window->soundStarted = true;
            StartSound();
        }
        engine::AudioOutput::Poll();
        if (engine::Application::quitRequested()) return {false, 0.0};
        // No need to run flat out behind other windows.
        return {true, display.focused() ? 0.0 : 0.03};
    };
    const auto end = [window, finished = std::move(finished)] {
        // However the run ends (the window closed, the exit dialog, a failure), the game hears of it once.
        if (!engine::Application::failed()) engine::FrameLoop::SendApplicationQuit();
        engine::SceneManager::Reset(true);
        engine::AudioOutput::Close();
        window->display.reset();
        // What SDL started besides video and sound (its desktop-bus connection) ends with it.
        SDL_Quit();
        if (engine::Application::failed()) {
            std::cerr << "brickvolley: " << engine::Application::failureMessage() << '\n';
        }
        finished(engine::Application::exitCode());
    };
    RunWindowLoop(frame, end);
}

// The script's text, or nothing with the reason on stderr.
std::optional<std::string> ReadScript(const std::filesystem::path& path) {
    // Prints the reason and gives back an empty optional, so each check below can refuse in a
    // single return statement.
    const auto refuse = [&path](const std::string& why) {
        std::cerr << "brickvolley: cannot read script " << path.string() << ": " << why << '\n';
        return std::nullopt;
    };
    std::error_code error;
    // Only the two plain cases are answered here. Other trouble, such as a refused permission,
    // goes on to the opening of the file, which reports the system's own reason.
    const auto type = std::filesystem::status(path, error).type();
    if (type == std::filesystem::file_type::not_found) return refuse("no such file");
    if (type == std::filesystem::file_type::directory) return refuse("it is a folder");
    std::ifstream file(path, std::ios::binary);
    if (!file) return refuse(std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    // Only a real read error refuses the script. An empty file also makes the insertion above
    // fail, but that marks the text stream and not the file, so an empty script is returned as an
    // empty string.
    if (file.bad()) return refuse("reading it failed");
    return text.str();
}

// Reads the whole script before anything runs, so an unreadable file returns 1 with no scene
// loaded. The runner writes its output to stdout, while its error goes to stderr and does not mix
// with the dumps.
int RunScript(const Options& options) {
    // A headless run has no window; --window still says what screen it stands for (a tall one fits its camera).
    engine::Screen::SetSize(options.windowWidth, options.windowHeight);
    const std::optional<std::string> text = ReadScript(options.scriptFile);
    if (!text) return 1;
    ScriptRunner runner(std::cout);
    const int code = runner.Run(*text, options.scriptFile.string());
    if (code != 0) std::cerr << "brickvolley: " << runner.error() << '\n';
    engine::SceneManager::Reset(true);
    return code;
}

// "450x800" and nothing else: no signs, blanks or trailing text.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    // The split is at the first x. For "450x800x2" the second side is "800x2", where the number
    // ends before the text does, so the whole size is refused.
    const auto separator = text.find('x');
    if (separator == std::string::npos) return std::nullopt;
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The parser takes a leading minus, so the first character must be a digit. The empty test
        // comes before front(), which may not be called on an empty view. A number too large for
        // int sets the error, and one that stops early leaves the end short of the text. With the
        // limits, "100" and "8000" pass, "99" and "8001" do not.
        if (digits.empty() || digits.front() < '0' || digits.front() > '9' || error != std::errc() ||
            end != digits.data() + digits.size() || value < 100 || value > 8000) {
            return std::nullopt;
        }
        return value;
    };
    const std::string_view all(text);
    const auto width = side(all.substr(0, separator));
    const auto height = side(all.substr(separator + 1));
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

}  // namespace

int Run(const Options& options) {
    const bool headless = options.command == Options::Command::Script ||
                          (options.command == Options::Command::Replay && options.verifyReplay);
    if (headless) {
        // Headless runs never touch a real screen or sound card.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::log::SetQuiet(true);
    } else {
        engine::log::OpenFile(StateFolder() / "brickvolley.log");
    }
    engine::Resources::SetDataFolder(DataFolder(options));
    engine::MessageCatalogue::LoadFolder(GameDataFolder() / "locale");
    if (!options.language.empty() && engine::MessageCatalogue::Match(options.language).empty()) {
        std::string known;
        for (const auto& language : engine::MessageCatalogue::languages()) known += (known.empty() ? "" : ", ") + language.code;
        std::cerr << "brickvolley: --lang: the game does not speak \"" << options.language << "\" (it speaks " << known
                  << ")\n";
        return 1;
    }
    engine::Random::Seed(options.seed);
    if (options.network == "online") engine::Network::SetMode(engine::Network::Mode::Online);
    if (options.network == "offline") engine::Network::SetMode(engine::Network::Mode::Offline);

    // Scripts keep their preferences in memory unless a profile is named, so a run is fully determined. A level
    // tried out with `play --level` does so too: it must not move the player's progress, stars or balance.
    std::optional<std::filesystem::path> profile;
    // Watching a replay plays a level to its end: nothing of it may reach the player's own progress.
    if (((!headless && !options.playLevel) || (headless && options.profile)) && options.command != Options::Command::Replay) {
        profile = ProfileFolder(options);
    }
    // Held until the last save of the run is done (on the heap: a window's run on the web outlives this call).
    auto lock = std::make_shared<std::optional<ProfileLock>>();
    if (profile) {
        // A path that can never hold the profile is the player's to fix, not something to play around.
        if (const auto problem = ProfileProblem(*profile)) {
            std::cerr << "brickvolley: cannot use the profile: " << *problem << '\n';
            return 1;
        }
        lock->emplace(*profile);
        if ((*lock)->outcome() == ProfileLock::Outcome::InUse) {
            engine::log::Warn((*lock)->detail());
            return RefuseProfileInUse(headless);
        }
        if ((*lock)->outcome() == ProfileLock::Outcome::Unlocked) {
            engine::log::Warn((*lock)->detail() + "; playing without the profile's lock");
        }
        engine::Analytics::SetOutputFile(*profile / "analytics.jsonl");
        engine::InstantAppCookie::SetFile(*profile / "instant_app_cookie.txt");
    }
    // A script run has no screen: what the player would read there goes to stderr.
    if (headless) {
        engine::NoticeOverlay::SetEcho([](const std::string& text) { std::cerr << "brickvolley: " << text << '\n'; });
    }
    // Held on the heap: a window's run on the web outlives this call (see PlayInWindow).
    auto store = std::make_shared<ProfileStore>(profile);
    // Trying a level of one's own, the rating prompt of a level start past level 7 would only be in the way.
    if (options.playLevel) engine::Preferences::SetInt("hasreviewedd", 1);
    engine::MessageCatalogue::Select(brickvolley::SettingLanguage::StartLanguage(options.language));
    // A window run reads the real date and time; a script stays on the fixed clock.
    if (!headless) engine::LocalClock::UseSystemClock();
    brickvolley::InstallPlatformServices({profile, !headless});
    if (!options.feed.empty()) brickvolley::MoreAppController::Url = options.feed;
    brickvolley::MoreAppController::pictureCache =
        FeedPictureCache(options.cache, !headless, brickvolley::MoreAppController::Url);

    // Headless, an ad closes by itself and a link is only recorded; in the window the player does both.
    engine::sdk::AdNetwork::settings().closeByItself = headless;
    engine::sdk::AdNetwork::Seed(options.seed);
    engine::LinkOpener::SetRecordOnly(headless);
    if (options.adSettings) {
        std::string error;
        if (!engine::sdk::AdNetwork::LoadSettings(*options.adSettings, error)) {
            std::cerr << "brickvolley: --ad-settings: " << error << '\n';
            return 1;
        }
    }
    engine::RemoteConfig::Settings remote;
    // Without a source of their own, the operator's settings that ship with the game apply (calm pacing).
    remote.source = options.remoteSettings.empty() ? ShippedRemoteSettings() : options.remoteSettings;
    if (profile) remote.cacheFile = *profile / "remote_settings.json";
    remote.refreshMinutes = options.remoteRefreshMinutes;
    remote.expected = brickvolley::RemoteSettingsHandler::ExpectedTypes();
    engine::RemoteConfig::Start(std::move(remote));

    brickvolley::scenes::RegisterScenes();
    if (options.playLevel) {
        // Straight into the level: the boot scene still brings up what lives for the whole run.
        brickvolley::GameControll::levelPlaying = *options.playLevel;
        brickvolley::scenes::SetBootHandOver(brickvolley::scenes::kPlay);
        engine::log::Info("playing level " + std::to_string(*options.playLevel) + " of " +
                          DataFolder(options).string() + "; preferences are kept in memory");
    }
    const auto finish = [store, lock](int code) {
        std::string problem;
        if (!store->SaveBeforeExit(problem)) {
            std::cerr << "brickvolley: the progress of this run was not saved (" << problem << ")\n";
            if (code == 0) code = 3;
        }
        engine::NoticeOverlay::SetEcho(nullptr);
        engine::WebRequest::CancelAll();
        engine::sdk::NotificationPlugin::Shutdown();
        lock->reset();  // the profile is free once its last save is done
        return code;
    };
    brickvolley::ReplayRecorder::SetGameVersion(Version());
    brickvolley::ReplayRecorder::SetSeed(options.seed);
    // The leaderboard takes a level reached only with a replay that proves it.
    engine::sdk::LeaderboardService::SetReplayVerifier(
        [data = engine::Resources::dataFolder()](std::int64_t score, const std::string&, const std::string& replay) {
            return CheckReportedLevel(score, replay, data);
        });
    // Watching or checking a replay keeps no replay of its own.
    if (profile && options.command != Options::Command::Replay) brickvolley::ReplayRecorder::SetFolder(*profile / "replays");
    std::optional<brickvolley::Replay> replay;
    if (options.command == Options::Command::Replay) {
        if (options.verifyReplay) return finish(VerifyReplay(options.replayFile, std::cout, std::cerr));
        replay = LoadReplayForData(options.replayFile, std::cerr);
        if (!replay) return finish(1);
    } else if (headless) {
        return finish(RunScript(options));
    }
    auto result = std::make_shared<int>(0);
    PlayInWindow(
        options,
        [finish, result](int code) {
            *result = finish(code);
            RunEnded(*result);
        },
        replay);
    return *result;
}

int Main(int argc, char** argv) {
    CLI::App cli{"Brickvolley: aim, fire a volley of balls and break every numbered brick."};
    cli.set_version_flag("--version", std::string("brickvolley ") + Version());
    Options options;
    std::string profile;
    std::string data;
    std::string window;
    cli.add_option("--profile", profile, "folder for preferences and analytics");
    cli.add_option("--data", data, "folder with the level texts (mapdata<N>.txt, ball_starting.txt)");
    cli.add_option("--seed", options.seed, "seed of the random generator");
    cli.add_option("--network", options.network, "network reachability: system, online or offline")
        ->check(CLI::IsMember({"system", "online", "offline"}));
    cli.add_option("--window", window, "window size WxH in pixels (default 450x800)");
    cli.add_option("--lang", options.language,
                   "language of the texts: en, es, de, fr or pt_BR (default: the settings' or the system's)");
    cli.add_option("--remote-settings", options.remoteSettings, "remote settings: an http(s) address or a JSON file");
    cli.add_option("--remote-refresh", options.remoteRefreshMinutes,
                   "minutes between two fetches of the remote settings (default 15)")
        ->check(CLI::Range(0.1f, 10080.0f));
    std::string adSettings;
    cli.add_option("--ad-settings", adSettings, "the simulated ad networks' fill, delay and failures (a JSON file)");
    cli.add_option("--feed", options.feed, "address of the cross-promotion feed (http or https)")
        ->check([](const std::string& address) -> std::string {
            const bool web = address.starts_with("http://") || address.starts_with("https://");
            return web && address.size() > 8 ? std::string() : "--feed must be an http:// or https:// address";
        });
    std::string cache;
    cli.add_option("--cache", cache,
                   "folder for downloaded feed pictures (a window run defaults to $XDG_CACHE_HOME/brickvolley; "
                   "a script run caches nothing without it)");
    cli.require_subcommand(0, 1);
    cli.fallthrough();
    CLI::App* play = cli.add_subcommand("play", "play in a window (the default)");
    int playLevel = 0;
    play->add_option("--level", playLevel, "open this level at once, progress kept in memory (to try a level)")
        ->check(CLI::Range(1, 1000000));
    CLI::App* script = cli.add_subcommand("script", "run an input script headless and print its dumps");
    std::string scriptFile;
    script->add_option("FILE", scriptFile, "the input script")->required();
    CLI::App* replayCommand = cli.add_subcommand("replay", "watch a kept run in the window, or check it headless");
    std::string replayFile;
    replayCommand->add_option("FILE", replayFile, "the replay (.bvreplay)")->required();
    replayCommand->add_flag("--verify", options.verifyReplay,
                            "play it headless as fast as it goes and print one JSON line; exit 1 when it does not "
                            "come out as recorded");
    CLI::App* levels = cli.add_subcommand("levels", "level data tools");
    CLI::App* check = levels->add_subcommand("check", "lint the level data");
    std::string levelsFolder;
    check->add_option("DIR", levelsFolder, "data folder (default: the game's)");
    int checkLevel = 0;
    check->add_option("--level", checkLevel, "check only this level, and print its row of the list")
        ->check(CLI::Range(1, 1000000));
    CLI::App* list = levels->add_subcommand("list", "a table of every level: rows, bricks, specials, balls");
    list->add_option("DIR", levelsFolder, "data folder (default: the game's)");
    CLI::App* render = levels->add_subcommand("render", "draw a whole level to a PNG file (offscreen)");
    int renderLevel = 0;
    std::string renderFile;
    render->add_option("N", renderLevel, "level number")->required()->check(CLI::Range(1, 1000000));
    render->add_option("FILE", renderFile, "PNG file to write")->required();
    CLI::App* autoplay = cli.add_subcommand("autoplay", "play levels headless to their end, one JSON line per level");
    std::string autoplayLevels;
    AutoPlayOptions autoPlay;
    std::string policy = "best";
    autoplay->add_option("--level", autoplayLevels, "a level N or a range A-B")->required();
    autoplay->add_option("--aims", autoPlay.aims, "candidate aims tried each turn (best policy)")
        ->check(CLI::Range(1, 256));
    autoplay->add_option("--jobs", autoPlay.jobs, "candidates played at once, each in a process of its own")
        ->check(CLI::Range(1, 256));
    autoplay->add_option("--policy", policy, "best (the default), human, blind-shallow or blind-steep")
        ->check(CLI::IsMember({"best", "human", "blind-shallow", "blind-steep"}));
    autoplay->add_option("--diamonds", autoPlay.diamonds, "diamonds given for continues (default 50)")
        ->check(CLI::Range(0, 1000000));
    std::string autoplayReplays;
    autoplay->add_option("--replays", autoplayReplays, "folder to keep the replay of each level played in");
    autoplay->add_option("--turn-limit", autoPlay.turnLimit, "turns after which a level counts as lost")
        ->check(CLI::Range(1, 100000));
    cli.footer(
        "Exit codes:\n"
        "  0  the game was closed or quit, the script ran to its end, the levels are sound\n"
        "  1  the command line, a script or its file was not understood; the profile folder cannot hold a\n"
        "     profile; no window could be opened; 'levels' was given no tool; 'levels check' found broken levels,\n"
        "     'levels render' could not draw, 'autoplay' could not play a level to its end; 'replay' was given no\n"
        "     replay, one for other level data, or one that did not come out as recorded\n"
        "  2  the game's level data is missing or broken, so a level could not start\n"
        "  3  the run went well, but its progress could not be saved to the profile");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end here too, with 0; every mistake on the command line is a 1.
        return cli.exit(error) == 0 ? 0 : 1;
    }
    if (levels->parsed() && levels->get_subcommands().empty()) {
        std::string usage = levels->help();
        if (const auto at = usage.find("Usage: levels"); at != std::string::npos) usage.insert(at + 7, "brickvolley ");
        std::cout << usage;
        return 1;
    }
    if (!profile.empty()) options.profile = std::filesystem::path(profile);
    if (!data.empty()) options.data = std::filesystem::path(data);
    if (!adSettings.empty()) options.adSettings = std::filesystem::path(adSettings);
    if (options.remoteSettings.find("://") != std::string::npos && !engine::IsWebAddress(options.remoteSettings)) {
        std::cerr << "brickvolley: --remote-settings must be an http(s) address or a file\n";
        return 1;
    }
    if (!window.empty()) {
        const auto size = ParseWindowSize(window);
        if (!size) {
            std::cerr << "brickvolley: --window must be WxH with sides from 100 to 8000, for example 450x800\n";
            return 1;
        }
        options.windowWidth = size->first;
        options.windowHeight = size->second;
    }
    if (script->parsed()) {
        options.command = Options::Command::Script;
        options.scriptFile = scriptFile;
    } else if (replayCommand->parsed()) {
        options.command = Options::Command::Replay;
        options.replayFile = replayFile;
    } else if (autoplay->parsed()) {
        if (!ParseLevelRange(autoplayLevels, autoPlay.firstLevel, autoPlay.lastLevel)) {
            std::cerr << "brickvolley: --level must be a level N or a range A-B, for example 1-150\n";
            return 1;
        }
        autoPlay.dataFolder = DataFolder(options);
        autoPlay.seed = options.seed;
        if (!autoplayReplays.empty()) autoPlay.replays = autoplayReplays;
        brickvolley::ReplayRecorder::SetGameVersion(Version());
        autoPlay.policy = policy == "blind-shallow" ? AutoPlayOptions::Policy::BlindShallow
                          : policy == "blind-steep" ? AutoPlayOptions::Policy::BlindSteep
                          : policy == "human"       ? AutoPlayOptions::Policy::Human
                                                    : AutoPlayOptions::Policy::Best;
        return RunAutoPlay(autoPlay, std::cout);
    } else if (render->parsed()) {
        engine::log::SetQuiet(true);
        return RenderLevel(renderLevel, renderFile, DataFolder(options), std::cout, std::cerr);
    } else if (check->parsed()) {
        engine::log::SetQuiet(true);
        return CheckLevels(levelsFolder.empty() ? DataFolder(options) : std::filesystem::path(levelsFolder), std::cout,
                           checkLevel > 0 ? std::optional<int>(checkLevel) : std::nullopt);
    } else if (list->parsed()) {
        engine::log::SetQuiet(true);
        return ListLevels(levelsFolder.empty() ? DataFolder(options) : std::filesystem::path(levelsFolder), std::cout);
    }
    if (!cache.empty()) options.cache = std::filesystem::path(cache);
    if (playLevel > 0) {
        // A level that would not start is said here, before a window opens for nothing.
        engine::Resources::SetDataFolder(DataFolder(options));
        const brickvolley::LevelTextVerdict verdict = brickvolley::LevelReader::ReadLevel(playLevel);
        if (!verdict.ok()) {
            std::cerr << "brickvolley: level " << playLevel << " cannot start:\n" << verdict.ErrorText(20) << '\n';
            return 2;
        }
        const brickvolley::BallCountVerdict balls = brickvolley::LevelReader::ReadBallCounts();
        if (!balls.ok() || static_cast<std::size_t>(playLevel) > balls.counts.size()) {
            std::cerr << "brickvolley: level " << playLevel << " has no ball count in "
                      << engine::Resources::PathOf("ball_starting").string() << '\n';
            return 2;
        }
        options.playLevel = playLevel;
    }
    return Run(options);
}

}  // namespace app
