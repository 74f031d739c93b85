#include "rtl/textfile.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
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

std::optional<FileFailure> g_failure;
int g_directory = AT_FDCWD;

const char* error_text(int error_number) {
    switch (error_number) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kDiskWriteError: return "disk write error";
    case kFileNotOpen: return "file not open";
    default: return "file error";
    }
}

int open_for_writing(const std::string& name) {
    // Never follows a link at the name (the file stays in this directory), never waits for
    // the reader of a named pipe, never makes a terminal the controlling one.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd;
    do {
        fd = ::openat(g_directory, name.c_str(), kFlags, 0666);
    } while (fd < 0 && errno == EINTR);  // interrupted is no answer: ask again
    return fd;
}

} // namespace

void set_file_directory(int dir_fd) { g_directory = dir_fd; }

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
    default: return kDiskWriteError;  // ENOSPC, EFBIG, EIO, EDQUOT, EPIPE, ...
    }
}

const FileFailure* last_file_failure() { return g_failure ? &*g_failure : nullptr; }

void clear_file_failure() { g_failure.reset(); }

std::string describe(const FileFailure& f) {
    std::string s = f.file + " could not be written: " + error_text(f.error_number) + " (run-time error " +
                    std::to_string(f.error_number) + ")";
    if (!f.detail.empty()) s += ": " + f.detail;
    return s;
}

TextFile::~TextFile() {
    if (fd_ >= 0) ::close(fd_);
}

void TextFile::fail(int error_number, std::string detail) {
    // The host's words follow a colon in the note: "is a directory", not "Is a directory".
    if (!detail.empty() && detail[0] >= 'A' && detail[0] <= 'Z' && (detail.size() < 2 || detail[1] > 'Z'))
        detail[0] = static_cast<char>(detail[0] - 'A' + 'a');
    g_failure = FileFailure{name_, error_number, std::move(detail)};
    RunError(error_number);
}

void TextFile::Assign(std::string_view name) { name_.assign(name); }

void TextFile::Rewrite() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // DOS will not overwrite a file whose read-only attribute is set, whoever asks; here
    // that is a file without its owner's write permission, which root could write.
    struct stat st {};
    if (!name_.empty() && ::fstatat(g_directory, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) fail(kAccessDenied, "a symbolic link stands at that name and is not followed");
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) fail(kAccessDenied, "the file is read-only");
    }
    const int fd = open_for_writing(name_);
    if (fd < 0) {
        const int err = errno;
        if (err == ENXIO) fail(kAccessDenied, "a named pipe that nobody reads");
        if (err == ELOOP) fail(kAccessDenied, "a symbolic link stands at that name and is not followed");
        // DOS has no empty file name; the POSIX open of "" fails with ENOENT as well. With
        // O_CREAT a missing entry can only be a directory on the way: "path not found".
        fail(err == ENOENT && !name_.empty() ? kPathNotFound : error_for_open(err), std::strerror(err));
    }
    // Opened: a pipe's reader is there, so writes may wait for it as any write does.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
}

void TextFile::Write(std::string_view s) {
    if (fd_ < 0) fail(kFileNotOpen, "");
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd_, s.data() + done, s.size() - done);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            fail(error_for_write(err), std::strerror(err));
        }
        if (n == 0) fail(kDiskWriteError, "fewer bytes written than asked");
        done += static_cast<std::size_t>(n);
    }
}

void TextFile::Writeln() { Write(std::string_view("\r\n", 2)); }

void TextFile::Close() {
    if (fd_ < 0) fail(kFileNotOpen, "");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        if (err != EINTR) fail(error_for_write(err), std::strerror(err));
    }
}

} // namespace rtl
