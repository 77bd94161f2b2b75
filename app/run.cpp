#include "app/run.h"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/auto_player.h"
#include "app/level_check.h"
#include "app/level_render.h"
#include "app/profile.h"
#include "app/replay_command.h"
#include "app/script_runner.h"
#include "app/version.h"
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
#include "engine/ui/notice_overlay.h"
#include "flow/setting_language.h"
#include "game/game_controll.h"
#include "game/replay_recorder.h"
#include "engine/input/input.h"
#include "scenes/scenes.h"
#include "services/more_app_controller.h"
#include "services/platform_services.h"

namespace app {
namespace {

constexpr double kWindowFramesPerSecond = 60.0;

// Watching a replay: Space pauses, F goes through 1x, 3x and 10x, Escape ends; nothing else reaches the game.
struct ReplayControls {
    bool paused = false;
    int speed = 1;

    void Read() {
        if (engine::Input::keyPressed(engine::Key::Space)) paused = !paused;
        if (engine::Input::keyPressed(engine::Key::F)) speed = speed == 1 ? 3 : speed == 3 ? 10 : 1;
        if (engine::Input::keyPressed(engine::Key::Escape)) engine::Application::Quit(0);
    }
};

int PlayInWindow(const Options& options, const std::optional<brickvolley::Replay>& replay = std::nullopt) {
    engine::DisplayOptions displayOptions;
    displayOptions.width = options.windowWidth;
    displayOptions.height = options.windowHeight;
    displayOptions.windowClass = AppId();
    std::unique_ptr<engine::Display> display = engine::Display::OpenWindow(displayOptions);
    if (!display) {
        std::cerr << "brickvolley: no window could be opened: is there a display (DISPLAY or WAYLAND_DISPLAY)? "
                     "To run without one, use `brickvolley script FILE`.\n";
        return 1;
    }
    std::optional<ReplayControls> replayControls;
    if (replay) {
        replayControls.emplace();
        engine::NoticeOverlay::Show("Replay of level " + std::to_string(replay->level) +
                                    ": Space pauses, F for 1x, 3x or 10x, Esc ends");
        brickvolley::ReplayRecorder::Play(*replay);
        brickvolley::GameControll::levelPlaying = replay->level;
        engine::SceneManager::LoadSceneNow(brickvolley::scenes::kPlay);
    } else {
        engine::SceneManager::LoadSceneNow(brickvolley::scenes::kBoot);
    }
    bool soundStarted = false;
    // The game runs in frames of a sixtieth of a second whatever the display's rate, as it does headless:
    // a level played in the window is then the same run, frame for frame, when its replay plays.
    double pending = 0.0;

    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!engine::Application::quitRequested()) {
        // Closing the window quits like the exit dialog's Yes.
        if (!display->PollEvents()) engine::Application::Quit(0);
        if (engine::Application::quitRequested()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        // A long stall (a dragged window, a debugger) counts as one tenth of a second.
        const double seconds = std::min(0.1, static_cast<double>(now - last) / frequency);
        last = now;
        if (display->minimised()) {
            // Like a phone app in the background, a minimised game stands still: no countdown runs out meanwhile.
            SDL_Delay(50);
            continue;
        }
        pending += seconds;
        // Rounded, so a display at sixty frames a second with a little jitter runs one frame each time.
        const long frames = std::lround(pending * kWindowFramesPerSecond);
        pending -= static_cast<double>(frames) / kWindowFramesPerSecond;
        if (replayControls) {
            replayControls->Read();
            if (replayControls->paused) engine::Input::EndFrame();
        }
        const int times = replayControls ? (replayControls->paused ? 0 : replayControls->speed) : 1;
        for (long frame = 0; frame < frames * times && !engine::Application::quitRequested(); ++frame) {
            engine::FrameLoop::RunFrame(static_cast<float>(1.0 / kWindowFramesPerSecond));
        }
        display->Render();
        // The sound device opens once the first frame is up, off the main thread: a
        // machine without a sound card takes a tenth of a second to say so.
        if (!soundStarted) {
            soundStarted = true;
            engine::AudioOutput::OpenInBackground();
        }
        engine::AudioOutput::Poll();
        if (!display->focused()) SDL_Delay(30);  // no need to run flat out behind other windows
    }
    // However the run ends (the window closed, the exit dialog, a failure), the game hears of it once.
    if (!engine::Application::failed()) engine::FrameLoop::SendApplicationQuit();
    engine::SceneManager::Reset(true);
    engine::AudioOutput::Close();
    display.reset();
    // What SDL started besides video and sound (its desktop-bus connection) ends with it.
    SDL_Quit();
    if (engine::Application::failed()) {
        std::cerr << "brickvolley: " << engine::Application::failureMessage() << '\n';
    }
    return engine::Application::exitCode();
}

// The script's text, or nothing with the reason on stderr.
std::optional<std::string> ReadScript(const std::filesystem::path& path) {
    const auto refuse = [&path](const std::string& why) {
        std::cerr << "brickvolley: cannot read script " << path.string() << ": " << why << '\n';
        return std::nullopt;
    };
    std::error_code error;
    const auto type = std::filesystem::status(path, error).type();
    if (type == std::filesystem::file_type::not_found) return refuse("no such file");
    if (type == std::filesystem::file_type::directory) return refuse("it is a folder");
    std::ifstream file(path, std::ios::binary);
    if (!file) return refuse(std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return refuse("reading it failed");
    return text.str();
}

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
    const auto separator = text.find('x');
    if (separator == std::string::npos) return std::nullopt;
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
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

    // Scripts keep their preferences in memory unless a profile is named, so a run is fully determined.
    std::optional<std::filesystem::path> profile;
    // Watching a replay plays a level to its end: nothing of it may reach the player's own progress.
    if ((!headless || options.profile) && options.command != Options::Command::Replay) profile = ProfileFolder(options);
    if (profile) {
        // A path that can never hold the profile is the player's to fix, not something to play around.
        if (const auto problem = ProfileProblem(*profile)) {
            std::cerr << "brickvolley: cannot use the profile: " << *problem << '\n';
            return 1;
        }
        engine::Analytics::SetOutputFile(*profile / "analytics.jsonl");
        engine::InstantAppCookie::SetFile(*profile / "instant_app_cookie.txt");
    }
    // A script run has no screen: what the player would read there goes to stderr.
    if (headless) {
        engine::NoticeOverlay::SetEcho([](const std::string& text) { std::cerr << "brickvolley: " << text << '\n'; });
    }
    ProfileStore store(profile);
    engine::MessageCatalogue::Select(brickvolley::SettingLanguage::StartLanguage(options.language));
    // A window run reads the real date and time; a script stays on the fixed clock.
    if (!headless) engine::LocalClock::UseSystemClock();
    brickvolley::InstallPlatformServices({profile, !headless});
    if (!options.feed.empty()) brickvolley::MoreAppController::Url = options.feed;
    if (profile) brickvolley::MoreAppController::pictureCache = CacheFolder() / "feed-pictures";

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
    remote.source = options.remoteSettings;
    if (profile) remote.cacheFile = *profile / "remote_settings.json";
    remote.refreshMinutes = options.remoteRefreshMinutes;
    remote.expected = brickvolley::RemoteSettingsHandler::ExpectedTypes();
    engine::RemoteConfig::Start(std::move(remote));

    brickvolley::scenes::RegisterScenes();
    brickvolley::ReplayRecorder::SetGameVersion(Version());
    brickvolley::ReplayRecorder::SetSeed(options.seed);
    // The leaderboard takes a level reached only with a replay that proves it.
    engine::sdk::LeaderboardService::SetReplayVerifier(
        [data = engine::Resources::dataFolder()](std::int64_t score, const std::string&, const std::string& replay) {
            return CheckReportedLevel(score, replay, data);
        });
    // Watching or checking a replay keeps no replay of its own.
    if (profile && options.command != Options::Command::Replay) brickvolley::ReplayRecorder::SetFolder(*profile / "replays");
    int code = 0;
    if (options.command == Options::Command::Replay) {
        if (options.verifyReplay) {
            code = VerifyReplay(options.replayFile, std::cout, std::cerr);
        } else if (const std::optional<brickvolley::Replay> replay = LoadReplayForData(options.replayFile, std::cerr)) {
            code = PlayInWindow(options, replay);
        } else {
            code = 1;
        }
    } else {
        code = headless ? RunScript(options) : PlayInWindow(options);
    }
    std::string problem;
    if (!store.SaveBeforeExit(problem)) {
        std::cerr << "brickvolley: the progress of this run was not saved (" << problem << ")\n";
        if (code == 0) code = 3;
    }
    engine::NoticeOverlay::SetEcho(nullptr);
    engine::WebRequest::CancelAll();
    engine::sdk::NotificationPlugin::Shutdown();
    return code;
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
    cli.require_subcommand(0, 1);
    cli.fallthrough();
    cli.add_subcommand("play", "play in a window (the default)");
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
    autoplay->add_option("--policy", policy, "best (the default), blind-shallow or blind-steep")
        ->check(CLI::IsMember({"best", "blind-shallow", "blind-steep"}));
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
                                                    : AutoPlayOptions::Policy::Best;
        return RunAutoPlay(autoPlay, std::cout);
    } else if (render->parsed()) {
        engine::log::SetQuiet(true);
        return RenderLevel(renderLevel, renderFile, DataFolder(options), std::cerr);
    } else if (check->parsed()) {
        engine::log::SetQuiet(true);
        return CheckLevels(levelsFolder.empty() ? DataFolder(options) : std::filesystem::path(levelsFolder), std::cout);
    }
    return Run(options);
}

}  // namespace app
