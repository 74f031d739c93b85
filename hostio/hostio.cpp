/*
 * Reads and writes host files through POSIX calls. read_regular_file opens without blocking,
 * checks with fstat that the descriptor is a regular file within the caller's bound, then reads to
 * end of file. write_file sends existing devices and pipes to write_in_place; anything else is
 * written to a temporary beside the target and renamed over it. Both write paths use write_all,
 * and each descriptor is held in an Fd so an early return or a throw closes it. Every error is one
 * line that begins with the path the caller gave.
 */
#include "hostio/hostio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace hostio {
namespace {

// The system's text for err after the caller's path, as in "PATH: No such file or directory".
std::string with_errno(const std::string& path, int err) { return path + ": " + std::strerror(err); }

// Closes on every way out.
struct Fd {
    // -1 means nothing to close. The write paths set it to -1 before closing by hand, so the
    // result of close can be checked and the destructor does not close a second time.
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};


const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Into an existing device or pipe, where it stands. A pipe without a reader is refused
// instead of waiting for one.
bool write_in_place(const std::string& path, const struct stat& st, const void* data, std::size_t size,
                    std::string& error) {
    // Only character devices and pipes are written where they stand; a directory, socket or block
    // device is refused here.
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        error = path + ": is " + std::string(kind_of(st.st_mode)) + ", not a file";
        return false;
    }
    // O_NONBLOCK makes opening a pipe that has no reader fail at once with ENXIO instead of
    // waiting for one. The open is retried only while a signal interrupts it.
    Fd f{::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    while (f.fd < 0 && errno == EINTR) f.fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f.fd < 0) {
        error = errno == ENXIO ? path + ": a named pipe that nobody reads" : with_errno(path, errno);
        return false;
    }
    // Opened: from here on a write may wait for the reader as any write does.
    const int flags = ::fcntl(f.fd, F_GETFL);
    // Clearing O_NONBLOCK keeps write_all from failing with EAGAIN when the pipe is full. If
    // F_GETFL fails, the descriptor stays non-blocking.
    if (flags >= 0) ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
    int err = 0;
    if (!write_all(f.fd, static_cast<const std::uint8_t*>(data), size, err)) {
        error = with_errno(path, err);
        return false;
    }
    // The descriptor is taken out of the Fd so close runs once and its failure can be reported;
    // EINTR from close is not counted as a failure.
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        error = with_errno(path, errno);
        return false;
    }
    return true;
}

} // namespace

// A short write resumes where it stopped, because p and n advance by the count written. A write
// that returns 0 is taken as no space, so the loop cannot spin forever.
bool write_all(int fd, const std::uint8_t* p, std::size_t n, int& err) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (w == 0) {
            err = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

std::vector<std::uint8_t> read_regular_file(const std::string& path, std::size_t max_bytes) {
    // O_NONBLOCK: opening a named pipe must not wait for a writer; the kind is checked next.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    while (f.fd < 0 && errno == EINTR) f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Every open failure, whether the name is missing or permission is denied, becomes CannotOpen.
    if (f.fd < 0) throw ReadError{ReadError::Kind::CannotOpen, with_errno(path, errno)};
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) throw ReadError{ReadError::Kind::CannotOpen, with_errno(path, errno)};
    // A directory is reported as CannotOpen, not NotRegular, so pipes and devices stay a kind of
    // their own.
    if (S_ISDIR(st.st_mode)) throw ReadError{ReadError::Kind::CannotOpen, path + ": is a directory, not a file"};
    if (!S_ISREG(st.st_mode))
        throw ReadError{ReadError::Kind::NotRegular, path + ": is " + std::string(kind_of(st.st_mode)) + ", not a file"};
    const auto too_large = [&] {
        return ReadError{ReadError::Kind::TooLarge,
                         path + ": larger than " + std::to_string(max_bytes) + " bytes, more than any such file holds"};
    };
    // With max_bytes 10, a file whose size is 11 is refused here before any byte is read.
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) throw too_large();
    // The size may change while the file is read: read up to one byte past the bound.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > max_bytes) throw too_large();
            bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A failed read is also reported as CannotOpen.
            throw ReadError{ReadError::Kind::CannotOpen, with_errno(path, errno)};
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > max_bytes) throw too_large();
    bytes.resize(got);
    return bytes;
}

bool write_file(const std::string& path, const void* data, std::size_t size, std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "an empty file name";
        return false;
    }
    // A link at the name is written through: the file it names is the one replaced.
    std::string target = path;
    struct stat st {};
    // stat follows links, so st and exists describe the file that a link names.
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) return write_in_place(path, st, data, size, error);
        struct stat lst {};
        // Only a name that is itself a link is resolved. The later rename then replaces the file
        // the link names and leaves the link in place.
        if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            std::error_code ec;
            target = fs::canonical(path, ec).string();
            if (ec) {
                error = path + ": " + ec.message();
                return false;
            }
        }
        // Renaming over a file needs only write permission on its directory, so write access to
        // the file itself is checked here. Without it, a read-only file would be replaced.
        if (::access(target.c_str(), W_OK) != 0) {
            error = with_errno(path, errno);
            return false;
        }
    } else if (errno != ENOENT) {
        error = with_errno(path, errno);
        return false;
    }

    const fs::path target_path(target);
    const fs::path dir = target_path.has_parent_path() ? target_path.parent_path() : fs::path(".");
    // The temporary lies in the target's own directory, so the rename stays on one file system.
    // For out/pic.png it is out/.pic.png.XXXXXX, and mkstemp replaces the Xs.
    std::string temp = (dir / ("." + target_path.filename().string() + ".XXXXXX")).string();
    // A missing directory is refused here, because mkstemp cannot create the temporary in it.
    Fd f{::mkstemp(temp.data())};
    if (f.fd < 0) {
        error = with_errno(path, errno);
        return false;
    }
    // mkstemp makes the file for its owner alone: give it the mode a new file or the old
    // one would have.
    mode_t mode = 0;
    // An existing file keeps all its permission bits. A new file gets 0666 minus the umask, so
    // with umask 022 it is 0644. The umask can only be read by setting it, so it is set back at
    // once.
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(f.fd, mode);
    int err = 0;
    bool ok = write_all(f.fd, static_cast<const std::uint8_t*>(data), size, err);
    const int fd = f.fd;
    f.fd = -1;
    // A failed close counts only if the write succeeded, so the first error is the one reported.
    if (::close(fd) != 0 && ok && errno != EINTR) {
        ok = false;
        err = errno;
    }
    // The rename happens only after every byte is written and the temporary is closed; it puts the
    // new file at the name in one step.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    // On any failure the temporary is removed, and whatever stood at path is left untouched.
    if (!ok) {
        ::unlink(temp.c_str());
        error = with_errno(path, err);
    }
    return ok;
}

} // namespace hostio
