// The leaderboard file: the input is leaderboard.json of the profile. The
// service reads it at install and every board is ranked with the player's
// kept scores among the rivals; neither may crash or trip a sanitizer.
#include <cstddef>
#include <cstdint>

#include "engine/sdk/leaderboard_service.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzing::FileOfThisProcess("leaderboard.json");
    fuzzing::WriteInput(file, data, size);
    engine::log::Clear();
    engine::sdk::LeaderboardService::Setup setup;
    setup.boardFile = file;
    setup.leaderboards = {{"best", "Best score"}, {"levels", "Levels"}};
    setup.rivals = {{"Ann", 120, false}, {"Bo", 40, false}};
    engine::sdk::LeaderboardService::Install(setup);
    auto& service = engine::sdk::LeaderboardService::Instance();
    for (const auto& [id, title] : service.leaderboards()) (void)service.Board(id);
    return 0;
}
