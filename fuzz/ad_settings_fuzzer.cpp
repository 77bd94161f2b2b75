// The simulated ad networks' settings: the input is the file given with
// --ad-settings. It is read and checked key by key; a file it takes must give
// settings the networks can use (a fill rate from 0 to 1, delays that are not
// negative), and nothing may crash or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sdk/ad_network.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzing::FileOfThisProcess("ad-settings.json");
    fuzzing::WriteInput(file, data, size);
    engine::sdk::AdNetwork::Reset();
    std::string error;
    if (engine::sdk::AdNetwork::LoadSettings(file, error)) {
        const auto& settings = engine::sdk::AdNetwork::settings();
        if (!(settings.fillRate >= 0.0f && settings.fillRate <= 1.0f) || !(settings.loadDelaySeconds >= 0.0f)) {
            __builtin_trap();  // settings taken that the networks cannot use
        }
        (void)engine::sdk::AdNetwork::DrawFill();
    }
    return 0;
}
