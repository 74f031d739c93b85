#include "rtl/textfile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "rtl/system.hpp"

namespace rtl {

namespace {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kDiskWriteError = 101;
constexpr int kFileNotOpen = 103;
} // namespace

int error_for_open(int err) {
    switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    // DOS answers "access denied" when a file cannot be created, a full directory included.
    default: return kAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, ENOSPC, EDQUOT, ...
    }
}

int error_for_write(int err) {
    switch (err) {
    case EBADF: return kFileNotOpen;
    case EACCES: case EPERM: return kAccessDenied;
    default: return kDiskWriteError;  // ENOSPC, EFBIG, EIO, EDQUOT, ...
    }
}

TextFile::~TextFile() {
    if (fd_ >= 0) ::close(fd_);
}

void TextFile::Assign(std::string_view name) { name_.assign(name); }

void TextFile::Rewrite() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // DOS has no empty file name; the POSIX open of "" fails with ENOENT as well.
    const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        // With O_CREAT a missing entry can only be a directory on the way: DOS says
        // "path not found" there.
        const int err = errno;
        RunError(err == ENOENT && !name_.empty() ? kPathNotFound : error_for_open(err));
    }
    fd_ = fd;
}

void TextFile::Write(std::string_view s) {
    if (fd_ < 0) RunError(kFileNotOpen);
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd_, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RunError(error_for_write(errno));
        if (n == 0) RunError(kDiskWriteError);  // fewer bytes than asked
        done += static_cast<std::size_t>(n);
    }
}

void TextFile::Writeln() { Write(std::string_view("\r\n", 2)); }

void TextFile::Close() {
    if (fd_ < 0) RunError(kFileNotOpen);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) RunError(error_for_write(errno));
}

} // namespace rtl
