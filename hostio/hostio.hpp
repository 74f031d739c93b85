#pragma once
// Files on the host, read and written so that nothing hangs and nothing is lost:
// - a read never blocks (a named pipe or a device in place of a file is refused) and never
//   takes more than the caller's bound;
// - a write never removes or replaces anything it did not create: a regular file is written
//   beside its place and renamed over it only once every byte is out, and an existing
//   device or a pipe with a reader is written into where it stands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostio {

struct ReadError {
    enum class Kind {
        CannotOpen,     // missing, no permission, a directory: see message
        NotRegular,     // a named pipe, a device, a socket
        TooLarge,       // more bytes than the caller's bound
    };
    Kind kind;
    std::string message;  // "PATH: what is wrong", one line
};

// Writes all n bytes to fd, going on after interruptions and short writes. False with the
// errno value in err on failure (ENOSPC when the system wrote nothing and said nothing).
bool write_all(int fd, const std::uint8_t* p, std::size_t n, int& err);

// The bytes of the regular file at path, at most max_bytes of them. Throws ReadError.
std::vector<std::uint8_t> read_regular_file(const std::string& path, std::size_t max_bytes);

// Writes size bytes to path (see above). Returns false with a one-line message
// ("PATH: what is wrong") in error; then whatever stood at path is left as it was.
bool write_file(const std::string& path, const void* data, std::size_t size, std::string& error);

} // namespace hostio
