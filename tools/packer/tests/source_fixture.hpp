#pragma once
// A small, valid set of intro sources in a fresh temporary directory, which a test may edit.
#include <filesystem>
#include <string>

namespace packer::testing {

class SourceDir {
public:
    SourceDir();
    ~SourceDir();
    SourceDir(const SourceDir&) = delete;
    SourceDir& operator=(const SourceDir&) = delete;

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    std::string settings() const { return path("settings.txt").string(); }
    void write(const std::string& name, const std::string& content) const;
    // Replaces the line that starts with `key =` in settings.txt (or appends it).
    void set(const std::string& key, const std::string& value) const;

private:
    std::filesystem::path dir_;
};

// The source directory of the repository (VOK_SOURCE_DIR, set by CTest).
std::filesystem::path source_dir();

} // namespace packer::testing
