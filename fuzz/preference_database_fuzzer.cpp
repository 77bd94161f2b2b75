// The preference database: the input is the bytes of prefs.sqlite. A profile
// folder gets them (with a good key file beside them) and is opened the way a
// start opens it: checked, set aside and started afresh when damaged, read,
// written and committed. Nothing may crash, trip a sanitizer or hang.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz/fuzz_profile.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto folder = fuzzing::FreshProfile();
    fuzzing::WriteInput(folder / "prefs.sqlite", data, size);
    // The seeds' balances were sealed under this key.
    std::ofstream(app::ProfileStore::KeyFile(folder)) << "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n";
    std::filesystem::permissions(app::ProfileStore::KeyFile(folder), std::filesystem::perms::owner_read |
                                                                          std::filesystem::perms::owner_write);
    engine::log::Clear();
    fuzzing::PlayOnProfile(folder);
    return 0;
}
