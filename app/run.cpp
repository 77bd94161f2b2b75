#include "app/run.h"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/level_check.h"
#include "app/profile.h"
#include "app/script_runner.h"
#include "app/version.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/gfx/display.h"
#include "engine/os/analytics.h"
#include "engine/os/network.h"
#include "engine/os/local_clock.h"
#include "engine/sdk/notification_plugin.h"
#include "scenes/scenes.h"
#include "services/more_app_controller.h"
#include "services/platform_services.h"

namespace app {
namespace {

int PlayInWindow(const Options& options) {
    engine::DisplayOptions displayOptions;
    displayOptions.width = options.windowWidth;
    displayOptions.height = options.windowHeight;
    std::unique_ptr<engine::Display> display = engine::Display::OpenWindow(displayOptions);
    if (!display) {
        std::cerr << "brickvolley: no window could be opened (is there a display?)\n";
        return 1;
    }
    engine::AudioOutput::Open();
    engine::SceneManager::LoadSceneNow(brickvolley::scenes::kBoot);

    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!engine::Application::quitRequested()) {
        if (!display->PollEvents()) {
            engine::FrameLoop::SendApplicationQuit();
            break;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // A long stall (a dragged window, a debugger) counts as one tenth of a second.
        const double seconds = std::min(0.1, static_cast<double>(now - last) / frequency);
        last = now;
        engine::FrameLoop::RunFrame(static_cast<float>(seconds));
        display->Render();
        if (!display->focused()) SDL_Delay(30);  // no need to run flat out behind other windows
    }
    engine::SceneManager::Reset(true);
    engine::AudioOutput::Close();
    if (engine::Application::failed()) {
        std::cerr << "brickvolley: " << engine::Application::failureMessage() << '\n';
    }
    return engine::Application::exitCode();
}

int RunScript(const Options& options) {
    std::ifstream file(options.scriptFile);
    if (!file) {
        std::cerr << "brickvolley: cannot read script " << options.scriptFile << '\n';
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    ScriptRunner runner(std::cout);
    const int code = runner.Run(text.str(), options.scriptFile.string());
    if (code != 0) std::cerr << "brickvolley: " << runner.error() << '\n';
    engine::SceneManager::Reset(true);
    return code;
}

}  // namespace

int Run(const Options& options) {
    const bool headless = options.command == Options::Command::Script;
    if (headless) {
        // Headless runs never touch a real screen or sound card.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::log::SetQuiet(true);
    } else {
        engine::log::OpenFile(StateFolder() / "brickvolley.log");
    }
    engine::Resources::SetDataFolder(DataFolder(options));
    engine::Random::Seed(options.seed);
    if (options.network == "online") engine::Network::SetMode(engine::Network::Mode::Online);
    if (options.network == "offline") engine::Network::SetMode(engine::Network::Mode::Offline);

    // Scripts keep their preferences in memory unless a profile is named, so a run is fully determined.
    std::optional<std::filesystem::path> profile;
    if (!headless || options.profile) profile = ProfileFolder(options);
    if (profile) {
        std::error_code error;
        std::filesystem::create_directories(*profile, error);
        engine::Analytics::SetOutputFile(*profile / "analytics.jsonl");
    }
    ProfileStore store(profile);
    // A window run reads the real date and time; a script stays on the fixed clock.
    if (!headless) engine::LocalClock::UseSystemClock();
    brickvolley::InstallPlatformServices({profile, !headless});
    if (!options.feed.empty()) brickvolley::MoreAppController::Url = options.feed;
    if (profile) brickvolley::MoreAppController::pictureCache = CacheFolder() / "feed-pictures";

    brickvolley::scenes::RegisterScenes();
    const int code = headless ? RunScript(options) : PlayInWindow(options);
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
    CLI::App* levels = cli.add_subcommand("levels", "level data tools");
    CLI::App* check = levels->add_subcommand("check", "lint the level data");
    std::string levelsFolder;
    check->add_option("DIR", levelsFolder, "data folder (default: the game's)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return cli.exit(error);
    }
    if (!profile.empty()) options.profile = std::filesystem::path(profile);
    if (!data.empty()) options.data = std::filesystem::path(data);
    if (!window.empty()) {
        int width = 0;
        int height = 0;
        char separator = 0;
        std::istringstream size(window);
        if (!(size >> width >> separator >> height) || separator != 'x' || width < 100 || height < 100 ||
            width > 8000 || height > 8000) {
            std::cerr << "brickvolley: --window must be WxH, for example 450x800\n";
            return 1;
        }
        options.windowWidth = width;
        options.windowHeight = height;
    }
    if (script->parsed()) {
        options.command = Options::Command::Script;
        options.scriptFile = scriptFile;
    } else if (check->parsed()) {
        engine::log::SetQuiet(true);
        return CheckLevels(levelsFolder.empty() ? DataFolder(options) : std::filesystem::path(levelsFolder), std::cout);
    }
    return Run(options);
}

}  // namespace app
