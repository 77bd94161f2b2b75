// The reminder schedule: the input is notifications.json of the profile. The
// plugin reads it at install (dropping reminders whose time has passed,
// setting a damaged file aside) and lists what waits; neither may crash or
// trip a sanitizer.
#include <cstddef>
#include <cstdint>

#include "engine/sdk/notification_plugin.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzing::FileOfThisProcess("notifications.json");
    std::filesystem::remove(file.string() + ".damaged");
    fuzzing::WriteInput(file, data, size);
    engine::log::Clear();
    engine::sdk::NotificationPlugin::Setup setup;
    setup.scheduleFile = file;
    engine::sdk::NotificationPlugin::Install(std::move(setup));
    (void)engine::sdk::NotificationPlugin::Schedule();
    engine::sdk::NotificationPlugin::Shutdown();
    return 0;
}
