/*
 * Opens and reads files under a size limit and parses JSON under a depth limit, reporting failures
 * as an outcome or error text. ReadFile builds on Open, which checks the opened descriptor rather
 * than the path, so the file that was checked is the one that gets read even if the path is
 * replaced meanwhile. ParseJson works on text alone and can be used separately.
 */
#include "engine/core/outside_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

using nlohmann::json;

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Thrown from the parser's callback: the only way to stop nlohmann's parser at once.
struct TooDeep {};

}  // namespace

OutsideInput::Descriptor::~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

OutsideInput::Descriptor& OutsideInput::Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far must be closed before it is overwritten, or it would leak.
        // The self-assignment test keeps an object from closing its own descriptor.
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

OutsideInput::Opened OutsideInput::Open(const std::filesystem::path& file, FileLimits limits) {
    Opened opened;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, forever.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (!limits.followLinks) flags |= O_NOFOLLOW;
    const int descriptor = ::open(file.c_str(), flags);
    if (descriptor < 0) {
        // errno is saved at once because building the message below may make calls that change it.
        const int error = errno;
        if (error == ENOENT) {
            opened.outcome = Outcome::Missing;
            return opened;
        }
        opened.outcome = Outcome::Refused;
        opened.error = error == ELOOP && !limits.followLinks
                           ? file.string() + " is a symbolic link, not a file"
                           : "cannot read " + file.string() + ": " + std::strerror(error);
        return opened;
    }
    // From here the Descriptor owns the handle. The failure branches reset it, so a caller gets an
    // open descriptor only with Outcome::Read.
    opened.descriptor = Descriptor(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        opened.outcome = Outcome::Refused;
        opened.error = "cannot read " + file.string() + ": " + std::strerror(errno);
        opened.descriptor = Descriptor();
        return opened;
    }
    if (!S_ISREG(status.st_mode)) {
        opened.outcome = Outcome::Refused;
        opened.error = file.string() + " is " + KindOf(status.st_mode) + ", not a file";
        opened.descriptor = Descriptor();
        return opened;
    }
    // The limit is inclusive: a file of exactly maxBytes passes.
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > limits.maxBytes) {
        opened.outcome = Outcome::Refused;
        opened.error = file.string() + " is larger than " + std::to_string(limits.maxBytes) + " bytes";
        opened.descriptor = Descriptor();
        return opened;
    }
    // A regular file never blocks; reads go back to the plain kind.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    opened.outcome = Outcome::Read;
    opened.size = static_cast<std::size_t>(status.st_size);
    opened.mode = static_cast<unsigned>(status.st_mode);
    return opened;
}

OutsideInput::File OutsideInput::ReadFile(const std::filesystem::path& file, FileLimits limits) {
    File result;
    Opened opened = Open(file, limits);
    result.outcome = opened.outcome;
    result.error = std::move(opened.error);
    if (opened.outcome != Outcome::Read) return result;
    // One byte more than the limit tells a file that grew since fstat.
    std::string text(std::min(opened.size, limits.maxBytes) + 1, '\0');
    std::size_t length = 0;
    while (true) {
        // The buffer is full, so the file has outgrown its fstat size. With size 10 and limit 100
        // the buffer grows 11, 22, 44, 88, 101; filling all 101 bytes proves the file too large
        // and ends the loop.
        if (length == text.size()) {
            if (text.size() > limits.maxBytes) break;
            text.resize(std::min(text.size() * 2, limits.maxBytes + 1));
        }
        const ssize_t got = ::read(opened.descriptor.get(), text.data() + length, text.size() - length);
        // A signal interrupted the read before any data arrived, so it is simply tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.outcome = Outcome::Refused;
            result.error = "cannot read " + file.string() + ": " + std::strerror(errno);
            return result;
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    if (length > limits.maxBytes) {
        result.outcome = Outcome::Refused;
        result.error = file.string() + " is larger than " + std::to_string(limits.maxBytes) + " bytes";
        return result;
    }
    text.resize(length);
    result.text = std::move(text);
    return result;
}

std::optional<json> OutsideInput::ParseJson(std::string_view text, int maxDepth, std::string& error) {
    // The callback sees each value as it opens; depth counts the arrays and objects around it.
    const json::parser_callback_t limitDepth = [maxDepth](int depth, json::parse_event_t event, json&) {
        // The outermost array or object opens at depth 0. With maxDepth 1, "[1]" passes, but the
        // inner bracket of "[[1]]" opens at depth 1 and throws.
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            throw TooDeep{};
        }
        // Returning false would not stop the parser; it would silently drop the value from the
        // document.
        return true;
    };
    try {
        json document = json::parse(text, limitDepth);
        return document;
    } catch (const TooDeep&) {
        error = "nested more than " + std::to_string(maxDepth) + " levels deep";
    } catch (const json::exception& failure) {
        error = std::string("not JSON: ") + failure.what();
    }
    return std::nullopt;
}

}  // namespace engine
