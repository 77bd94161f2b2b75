// The one gate that input from outside the program passes before a parser
// sees it (files in the profile, settings, feeds, level texts): a regular file
// read within a size limit, never a pipe or a device that could block the
// frame or feed it without end, and JSON parsed within a depth limit, so no
// later copy, dump or destruction of the document recurses without bound.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class OutsideInput {
public:
    OutsideInput() = delete;

    enum class Outcome {
        Read,     ///< `text` holds the whole file
        Missing,  ///< there is no such file (the reader's usual default applies, without a word)
        Refused,  ///< not a regular file, too large or unreadable: `error` says which
    };

    struct File {
        Outcome outcome = Outcome::Missing;
        std::string text;
        std::string error;
        bool read() const { return outcome == Outcome::Read; }
    };

    struct FileLimits {
        std::size_t maxBytes = 1024 * 1024;
        /// False: a symbolic link in place of the file is refused.
        bool followLinks = true;
    };

    /// An open descriptor of a regular file, closed when it goes.
    class Descriptor {
    public:
        explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
        ~Descriptor();
        Descriptor(Descriptor&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
        Descriptor& operator=(Descriptor&& other) noexcept;
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        int get() const { return descriptor_; }
        explicit operator bool() const { return descriptor_ >= 0; }

    private:
        int descriptor_ = -1;
    };

    struct Opened {
        Outcome outcome = Outcome::Missing;
        Descriptor descriptor;
        std::string error;
        /// Size and mode as fstat saw them on the open descriptor.
        std::size_t size = 0;
        unsigned mode = 0;
    };

    /// Opens `file` for reading without ever blocking (a FIFO is opened non-blocking, then refused) and
    /// checks, on the open descriptor, that it is a regular file of at most `limits.maxBytes`.
    static Opened Open(const std::filesystem::path& file, FileLimits limits);
    /// Open, then the whole text (a file that grows past the limit while it is read is refused too).
    static File ReadFile(const std::filesystem::path& file, FileLimits limits);
    static File ReadFile(const std::filesystem::path& file, std::size_t maxBytes) {
        return ReadFile(file, FileLimits{maxBytes, true});
    }

    /// Deepest nesting of arrays and objects a document may have unless its reader says otherwise.
    static constexpr int kDefaultJsonDepth = 32;
    /// `text` as JSON nested at most `maxDepth` levels (a scalar is depth 0, `[1]` depth 1); nothing, with
    /// the reason in `error`, when it is not JSON or nested deeper. Parsing stops at the first level too deep.
    static std::optional<nlohmann::json> ParseJson(std::string_view text, int maxDepth, std::string& error);
};

}  // namespace engine
