#include "frontends/sdl/mailbox.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

namespace frontends::sdl {

WakeFd::WakeFd() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeFd::~WakeFd() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeFd::notify() {
    if (fd_ < 0) return;
    const std::uint64_t one = 1;
    const ssize_t written = ::write(fd_, &one, sizeof one);
    (void)written;  // a full counter already wakes the reader
}

void WakeFd::drain() {
    if (fd_ < 0) return;
    std::uint64_t count = 0;
    const ssize_t got = ::read(fd_, &count, sizeof count);
    (void)got;  // nothing to read is as good as drained
}

} // namespace frontends::sdl
