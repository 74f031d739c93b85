/*
 * Reads a whole file back in binary mode, as a string or as bytes copied from it; a file that
 * cannot be opened reads as empty.
 */
#include "testsupport/files.hpp"

#include <fstream>
#include <iterator>

namespace testsupport {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    const std::string s = read_file(p);
    return {s.begin(), s.end()};
}

} // namespace testsupport
