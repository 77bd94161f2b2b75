#include "app/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

ProfileLock::ProfileLock(const std::filesystem::path& folder) {
    const std::filesystem::path file = File(folder);
    // flock, not fcntl: an fcntl lock goes when any descriptor of the file in this process is closed.
    descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A profile the player may read but not write still gets its lock, through the file a writable run made.
    if (descriptor_ < 0) descriptor_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor_ < 0) {
        detail_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    int result = 0;
    do {
        result = ::flock(descriptor_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        outcome_ = Outcome::Held;
        return;
    }
    const int error = errno;
    ::close(descriptor_);
    descriptor_ = -1;
    if (error == EWOULDBLOCK) {
        outcome_ = Outcome::InUse;
        detail_ = file.string() + " is locked by another running game";
    } else {
        detail_ = "cannot lock " + file.string() + ": " + std::strerror(error);
    }
}

ProfileLock::~ProfileLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace app
