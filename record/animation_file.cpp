/*
 * Writes a recording into a hidden temporary file beside the target and renames it onto the target
 * at commit. Bytes collect in buffer_ until it would pass 1 MiB; flushed_ counts the bytes already
 * on disk, so buffer_ starts at offset flushed_. patch may rewrite earlier bytes on either side of
 * that line. Call commit last: it sets fd_ to -1, after which flush and patch fail.
 */
#include "record/animation_file.hpp"

#include "hostio/hostio.hpp"
#include "record/encoder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace record {

namespace {

constexpr std::size_t kBufferBytes = 1 << 20;


} // namespace

AnimationFile::AnimationFile(const std::string& path) : path_(path) {
    namespace fs = std::filesystem;
    if (path.empty()) throw Error{"an empty file name"};
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Same directory, so rename never crosses filesystems: "out/a.gif" gives "out/.a.gif.XXXXXX".
    temp_ = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) fail_errno(errno);
    // mkstemp makes the file for its owner alone: give it the mode of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    buffer_.reserve(kBufferBytes);
}

// Without commit, the partial temporary file is removed.
AnimationFile::~AnimationFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

void AnimationFile::fail(const std::string& reason) const {
    throw Error{path_ + ": " + reason};
}

void AnimationFile::fail_errno(int err) const {
    fail(std::strerror(err));
}

void AnimationFile::flush() {
    if (fd_ < 0) fail("the file is closed");
    int err = 0;
    if (!hostio::write_all(fd_, buffer_.data(), buffer_.size(), err)) fail_errno(err);
    flushed_ += buffer_.size();
    buffer_.clear();
}

void AnimationFile::write(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // If the bytes would overfill the buffer, it is flushed first. Data of 1 MiB or more then goes
    // straight to the file rather than through the buffer.
    if (buffer_.size() + n > kBufferBytes) {
        flush();
        if (n >= kBufferBytes) {
            int err = 0;
            if (!hostio::write_all(fd_, p, n, err)) fail_errno(err);
            flushed_ += n;
            return;
        }
    }
    buffer_.insert(buffer_.end(), p, p + n);
}

void AnimationFile::patch(std::uint64_t offset, const void* data, std::size_t n) {
    if (fd_ < 0) fail("the file is closed");
    const auto* p = static_cast<const std::uint8_t*>(data);
    // With flushed_ = 100, offset 98 and n = 4, two bytes go to disk by pwrite and two into
    // buffer_[0..2).
    while (n > 0 && offset < flushed_) {
        const ssize_t w = ::pwrite(fd_, p, static_cast<std::size_t>(std::min<std::uint64_t>(n, flushed_ - offset)),
                                   static_cast<off_t>(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            fail_errno(errno);
        }
        // A pwrite of zero bytes would loop forever, so it is reported as a full disk.
        if (w == 0) fail_errno(ENOSPC);
        p += w;
        n -= static_cast<std::size_t>(w);
        offset += static_cast<std::uint64_t>(w);
    }
    if (n > 0) std::memcpy(buffer_.data() + (offset - flushed_), p, n);
}

void AnimationFile::commit() {
    flush();
    const int fd = fd_;
    // Cleared before close, so the destructor neither closes nor unlinks a second time.
    fd_ = -1;
    int err = 0;
    if (::close(fd) != 0 && errno != EINTR) err = errno;
    if (err == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp_.c_str());
        fail_errno(err);
    }
}

} // namespace record
