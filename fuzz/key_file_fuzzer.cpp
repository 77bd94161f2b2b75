// The obscuring key file: the input is the bytes of obscuring.key beside a
// good database whose balance was sealed under another key. The profile is
// opened the way a start opens it (the key read, or refused and dealt with),
// the balance read and changed and the store closed. Nothing may crash or
// trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_profile.h"
#include "fuzz/fuzz_support.h"

namespace {

// A database made once by the store itself, its balance sealed under the key below.
const std::string& SealedDatabase() {
    static const std::string bytes = [] {
        const auto folder = fuzzing::FreshProfile();
        std::ofstream(app::ProfileStore::KeyFile(folder))
            << "f0e0d0c0b0a090807060504030201000f0e0d0c0b0a090807060504030201000\n";
        std::filesystem::permissions(app::ProfileStore::KeyFile(folder),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        {
            app::ProfileStore profile(folder);
            engine::Preferences::SetInt("b", 4);
            engine::Preferences::Obscured().SetInt("diamonds", 345);
        }
        std::ifstream in(folder / "prefs.sqlite", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    SealedDatabase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto folder = fuzzing::FreshProfile();
    const std::string& database = SealedDatabase();
    std::ofstream(folder / "prefs.sqlite", std::ios::binary).write(database.data(), static_cast<std::streamsize>(database.size()));
    fuzzing::WriteInput(app::ProfileStore::KeyFile(folder), data, size);
    std::filesystem::permissions(app::ProfileStore::KeyFile(folder), std::filesystem::perms::owner_read |
                                                                          std::filesystem::perms::owner_write);
    engine::log::Clear();
    fuzzing::PlayOnProfile(folder);
    return 0;
}
