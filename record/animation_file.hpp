#pragma once
// The file of a GIF or APNG recording: written beside its place as ".NAME.XXXXXX" in the
// same directory, with bytes that may be patched later (a frame count, a delay), and renamed
// onto the path by commit. Destroyed without commit, it removes what it wrote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace record {

class AnimationFile {
public:
    // Throws Error when the file cannot be made (no such directory, no permission).
    explicit AnimationFile(const std::string& path);
    ~AnimationFile();
    AnimationFile(const AnimationFile&) = delete;
    AnimationFile& operator=(const AnimationFile&) = delete;

    const std::string& path() const { return path_; }
    // Bytes written so far: the offset of the next byte.
    std::uint64_t size() const { return flushed_ + buffer_.size(); }

    void write(const void* data, std::size_t n);  // throws Error
    void write(const std::vector<std::uint8_t>& bytes) { write(bytes.data(), bytes.size()); }
    // Overwrites n bytes at offset, which were written before. Throws Error.
    void patch(std::uint64_t offset, const void* data, std::size_t n);
    // Writes out, closes and renames onto the path. Throws Error (then nothing is left).
    void commit();

    // "PATH: reason" as an Error.
    [[noreturn]] void fail(const std::string& reason) const;

private:
    void flush();
    [[noreturn]] void fail_errno(int err) const;

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    std::uint64_t flushed_ = 0;
    std::vector<std::uint8_t> buffer_;
};

} // namespace record
