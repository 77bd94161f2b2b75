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

namespace engine {
namespace {

constexpr std::size_t kHexLength = SecretFile::kSecretBytes * 2;

std::string SystemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

SecretFile::Result Read(const std::filesystem::path& file) {
    SecretFile::Result result;
    // Non-blocking, so a FIFO in its place is refused below instead of waiting for a writer.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        const int error = errno;
        result.error = SystemError("cannot read " + file.string(), error);
        // A symbolic link (O_NOFOLLOW) or a folder can never be the key.
        result.unusable = error == ELOOP || error == EISDIR;
        return result;
    }
    struct stat status {};
    std::string text(kHexLength + 2, '\0');
    const bool statted = ::fstat(descriptor, &status) == 0;
    const bool regular = statted && S_ISREG(status.st_mode);
    const ssize_t length = regular ? ::read(descriptor, text.data(), text.size()) : 0;
    const int readError = errno;
    if (statted && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0) {
        // Others could read the key and forge the values it seals: only the owner keeps access.
        if (::fchmod(descriptor, 0600) == 0) log::Warn(file.string() + " could be read by others; made it private");
    }
    ::close(descriptor);
    if (!regular) {
        result.error = file.string() + " is not a regular file";
        result.unusable = statted;
        return result;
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
        result.unusable = true;
        return result;
    }
    result.secret = std::move(secret);
    return result;
}

}  // namespace

SecretFile::Result SecretFile::ReadOrCreate(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::not_found) return Read(file);
    if (sodium_init() < 0) return {{}, false, false, "libsodium failed to initialise"};

    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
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
        return {{}, false, false, SystemError("cannot create " + file.string(), errno)};
    }
    std::string line(hex, kHexLength);
    line += '\n';
    sodium_memzero(hex, sizeof hex);
    const bool written = ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                         ::fsync(descriptor) == 0;
    const int writeError = errno;
    sodium_memzero(line.data(), line.size());
    ::close(descriptor);
    if (!written) {
        ::unlink(temporary.c_str());
        return {{}, false, false, SystemError("cannot write " + file.string(), writeError)};
    }
    bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
    int linkError = errno;
    // A file system without hard links (FAT, some network mounts, the browser's) takes a rename, which
    // still never shows half a secret; only a second program making one at the same instant could lose.
    if (!linked && (linkError == EMLINK || linkError == EPERM || linkError == ENOTSUP || linkError == ENOSYS)) {
        std::error_code exists;
        if (std::filesystem::symlink_status(file, exists).type() == std::filesystem::file_type::not_found) {
            linked = ::rename(temporary.c_str(), file.c_str()) == 0;
            linkError = errno;
        } else {
            linkError = EEXIST;
        }
    }
    ::unlink(temporary.c_str());
    if (!linked) {
        if (linkError == EEXIST) return Read(file);
        return {{}, false, false, SystemError("cannot create " + file.string(), linkError)};
    }
    // The new name must survive a power cut as surely as the database it unlocks.
    if (const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return {secret, true, false, {}};
}

}  // namespace engine
