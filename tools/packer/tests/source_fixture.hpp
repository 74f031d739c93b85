#pragma once
// A small, valid set of intro sources in a fresh temporary directory, which a test may edit.
#include <filesystem>
#include <string>

#include "testsupport/temp_dir.hpp"

namespace packer::testing {

class SourceDir {
public:
    SourceDir();

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    std::string settings() const { return path("settings.txt").string(); }
    void write(const std::string& name, const std::string& content) const;
    // Replaces the line that starts with `key =` in settings.txt (or appends it).
    void set(const std::string& key, const std::string& value) const;

private:
    testsupport::TempDir dir_;
};

// The source directory of the repository (VOK_SOURCE_DIR, set by CTest).
std::filesystem::path source_dir();

} // namespace packer::testing
