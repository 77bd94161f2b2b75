// The remote settings reader: the input is an answer of the remote settings
// service. It is taken in as a fetched file would be (checked as JSON, its
// declared keys' types checked, cached), the play scene starts with whatever
// values it gave (the ball bonus, the placement and ad-source weights, the
// pacing delay, the switches) and a shot is fired; then the same bytes are
// read back as the cache of the next run. Neither may crash nor trip a
// sanitizer, whatever the answer holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ads/remote_settings_handler.h"
#include "app/script_runner.h"
#include "engine/gfx/display.h"
#include "engine/os/remote_config.h"
#include "fuzz/fuzz_support.h"

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("brickvolley-fuzz-remote-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void Write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}

void Play(const std::string& script) {
    std::ostringstream out;
    app::ScriptRunner runner(out);
    runner.frameBudget = 120;
    runner.screenshotsAllowed = false;
    runner.Run(script, "remote-settings.script");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto answer = Folder() / "answer.json";
    const auto cache = Folder() / "cache.json";

    // The answer as the service gave it.
    fuzzing::StartInput(BRICKVOLLEY_SOURCE_DATA_DIR);
    std::filesystem::remove(cache);
    Write(answer, data, size);
    engine::RemoteConfig::Settings settings;
    settings.source = answer.string();
    settings.cacheFile = cache;
    settings.expected = brickvolley::RemoteSettingsHandler::ExpectedTypes();
    engine::RemoteConfig::Start(settings);
    Play("prefs set b 3\nstart\npress 0.5 0\ndrag 1 1\nrelease\nwait 0.5\nfocus off\nfocus on\nframes 2\n");
    fuzzing::EndInput();

    // The same bytes as the cache a run starts from.
    fuzzing::StartInput(BRICKVOLLEY_SOURCE_DATA_DIR);
    Write(cache, data, size);
    settings.source.clear();
    engine::RemoteConfig::Start(settings);
    Play("start\nframes 2\n");
    fuzzing::EndInput();
    return 0;
}
