#include "engine/store/secret_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/outside_input.h"

namespace engine {
namespace {

constexpr std::size_t kHexLength = SecretFile::kSecretBytes * 2;

std::string SystemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

SecretFile::Result Read(const std::filesystem::path& file) {
    SecretFile::Result result;
    // Through the outside-input gate: a pipe, a device or a folder in its place is refused before a read can
    // block, and a file far longer than a secret is not one.
    const OutsideInput::Opened opened = OutsideInput::Open(file, {kHexLength + 2 + 64, false});
    if (opened.outcome != OutsideInput::Outcome::Read) {
        result.error = opened.outcome == OutsideInput::Outcome::Missing
                           ? SystemError("cannot read " + file.string(), ENOENT)
                           : opened.error;
        return result;
    }
    const int descriptor = opened.descriptor.get();
    std::string text(kHexLength + 2, '\0');
    const ssize_t length = ::read(descriptor, text.data(), text.size());
    const int readError = errno;
    if ((opened.mode & 077) != 0) {
        // Others could read the key and forge the values it seals: only the owner keeps access.
        if (::fchmod(descriptor, 0600) == 0) log::Warn(file.string() + " could be read by others; made it private");
    }
    if (length < 0) {
        result.error = SystemError("cannot read " + file.string(), readError);
        return result;
    }
    text.resize(static_cast<std::size_t>(length));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::string secret(SecretFile::kSecretBytes, '\0');
    std::size_t decoded = 0;
    if (text.size() != kHexLength ||
        sodium_hex2bin(reinterpret_cast<unsigned char*>(secret.data()), secret.size(), text.data(), text.size(),
                       nullptr, &decoded, nullptr) != 0 ||
        decoded != SecretFile::kSecretBytes) {
        result.error = file.string() + " does not hold a secret (" + std::to_string(kHexLength) + " hex digits)";
        return result;
    }
    result.secret = std::move(secret);
    return result;
}

}  // namespace

SecretFile::Result SecretFile::ReadOrCreate(const std::filesystem::path& file) {
    std::error_code error;
    // The link itself is examined, so a dangling symlink counts as present. A failed lookup yields
    // another type than not_found and also goes to Read, which reports the reason.
    if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::not_found) return Read(file);
    if (sodium_init() < 0) return {{}, false, "libsodium failed to initialise"};

    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // A failure here is not checked, since creating the temporary file then fails and reports it.
    std::filesystem::create_directories(folder, error);
    // Written whole under a temporary name, then linked into place: a crash leaves no half secret,
    // and of two programs making one at once, the first link wins and the other reads it.
    unsigned char bytes[kSecretBytes];
    randombytes_buf(bytes, sizeof bytes);
    char hex[kHexLength + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    const std::string secret(reinterpret_cast<const char*>(bytes), sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    const std::filesystem::path temporary =
        file.string() + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(randombytes_random());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        sodium_memzero(hex, sizeof hex);
        return {{}, false, SystemError("cannot create " + file.string(), errno)};
    }
    std::string line(hex, kHexLength);
    line += '\n';
    sodium_memzero(hex, sizeof hex);
    // Synced before linking, so the final name never refers to data that has not reached the disk.
    const bool written = ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                         ::fsync(descriptor) == 0;
    const int writeError = errno;
    sodium_memzero(line.data(), line.size());
    ::close(descriptor);
    if (!written) {
        ::unlink(temporary.c_str());
        return {{}, false, SystemError("cannot write " + file.string(), writeError)};
    }
    // Unlike rename, link fails with EEXIST when the name is taken, so an existing secret is never
    // overwritten.
    const bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (!linked) {
        // The other program's secret is returned with created false, and the one generated here is
        // dropped.
        if (linkError == EEXIST) return Read(file);
        return {{}, false, SystemError("cannot create " + file.string(), linkError)};
    }
    // The new name must survive a power cut as surely as the database it unlocks.
    if (const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return {secret, true, {}};
}

}  // namespace engine
