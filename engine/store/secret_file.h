// A random secret kept in a file that only its owner may read, made the first
// time it is asked for. The obscuring store's key lives in one, next to the
// database it seals, so it travels with the profile and nowhere else.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class SecretFile {
public:
    struct Result {
        /// The secret's bytes; empty when it could be neither read nor made (see error).
        std::string secret;
        /// True when this call made the file.
        bool created = false;
        /// True when the file is there but can never give a secret: empty, the wrong length, not hex,
        /// not a regular file. (A file that could not be read this time, say for want of permission, is not.)
        bool unusable = false;
        std::string error;
    };

    /// Reads the secret in `file`, or makes one (32 random bytes, the file readable and writable by
    /// its owner only) when there is no file. A file that exists but cannot be read, or holds no
    /// secret, is left alone and reported, since a new secret could never open what the old one sealed.
    static Result ReadOrCreate(const std::filesystem::path& file);

    static constexpr std::size_t kSecretBytes = 32;
};

}  // namespace engine
