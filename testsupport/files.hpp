#pragma once
// Whole files read back in tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The bytes of the file at p; empty when it cannot be read.
std::string read_file(const std::filesystem::path& p);
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p);

} // namespace testsupport
