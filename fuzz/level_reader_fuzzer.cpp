// The level reader and the board it builds: the input is the text of
// mapdata1.txt, read by the play scene's start-up exactly as the game reads
// a level, then played for a few frames. A broken level ends the run with a
// message (that is the reader's verdict); anything else that goes wrong is a
// fault.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "fuzz/fuzz_support.h"
#include "scenes/scenes.h"

namespace {

std::filesystem::path& DataFolder() {
    static std::filesystem::path folder;
    return folder;
}

void Write(const std::filesystem::path& file, const char* bytes, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    DataFolder() = std::filesystem::temp_directory_path() / ("brickvolley-fuzz-level-" + std::to_string(getpid()));
    std::filesystem::create_directories(DataFolder());
    Write(DataFolder() / "ball_starting.txt", "3\n", 2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Write(DataFolder() / "mapdata1.txt", reinterpret_cast<const char*>(data), size);
    fuzzing::StartInput(DataFolder());
    engine::SceneManager::LoadSceneNow(brickvolley::scenes::kPlay);
    // Enough frames for the pieces' bodies to be built and the first physics steps to run.
    for (int frame = 0; frame < 4; ++frame) engine::FrameLoop::RunFrame(1.0f / 60.0f);
    fuzzing::EndInput();
    return 0;
}
