#pragma once
// The packer refuses bad sources with one line: where (file and line, when there is one) and
// what. A broken limit is worded as the engine words it: "Field = value breaks the limit: ...".
#include <stdexcept>
#include <string>

namespace packer {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A source or an image that cannot be read at all, and an output that cannot be written.
struct ReadFailure : SourceError {
    using SourceError::SourceError;
};
struct WriteFailure : SourceError {
    using SourceError::SourceError;
};

inline std::string limit_message(const std::string& field, long long value, const std::string& limit) {
    return field + " = " + std::to_string(value) + " breaks the limit: " + limit;
}

[[noreturn]] inline void fail(const std::string& message) { throw SourceError(message); }
[[noreturn]] inline void fail_read(const std::string& message) { throw ReadFailure(message); }
[[noreturn]] inline void fail_write(const std::string& message) { throw WriteFailure(message); }
[[noreturn]] inline void fail_at(const std::string& file, int line, const std::string& message) {
    throw SourceError(file + ":" + std::to_string(line) + ": " + message);
}

} // namespace packer
