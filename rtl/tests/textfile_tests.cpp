#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "rtl/system.hpp"
#include "rtl/textfile.hpp"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("rtl_tests_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs op and returns the run-time error number it stopped with, 0 when it did not stop.
template <typename Op>
int error_of(Op op) {
    try {
        op();
    } catch (const rtl::HaltRequest& h) {
        return h.exit_code;
    }
    return 0;
}

TEST(TextFile, WritesLinesWithCrLfAndTruncatesAnExistingFile) {
    TempDir dir;
    const fs::path p = dir.path / "OUT.19";
    std::ofstream(p) << "an older and much longer content than the new one";
    rtl::TextFile f;
    f.Assign(p.string());
    f.Rewrite();
    f.Writeln("first");
    f.Write('x');
    f.Write(rtl::ShortString("\x1b[0m"));
    f.Writeln();
    f.Close();
    EXPECT_EQ(slurp(p), "first\r\nx\x1b[0m\r\n");
}

TEST(TextFile, FailuresStopWithTheRunTimeErrorNumber) {
    TempDir dir;
    std::ofstream(dir.path / "plain") << "x";
    fs::create_directory(dir.path / "adir");
    struct Case {
        const char* what;
        std::string name;
        int want;
    };
    // None of these depend on permissions, so they hold for root as well.
    const Case cases[] = {
        {"name is an existing directory", (dir.path / "adir").string(), 5},
        {"a path component is a regular file", (dir.path / "plain" / "f").string(), 3},
        {"missing directory", (dir.path / "nodir" / "f").string(), 3},
        {"empty name", "", 2},
    };
    for (const Case& c : cases) {
        rtl::TextFile f;
        f.Assign(c.name);
        EXPECT_EQ(error_of([&] { f.Rewrite(); }), c.want) << c.what;
    }

    rtl::TextFile never_opened;
    EXPECT_EQ(error_of([&] { never_opened.Write("x"); }), 103);
    EXPECT_EQ(error_of([&] { never_opened.Close(); }), 103);
}

TEST(TextFile, WriteToAFullDeviceStopsWith101AndKeepsWhatCameBefore) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    rtl::TextFile full;
    full.Assign("/dev/full");
    full.Rewrite();
    EXPECT_EQ(error_of([&] { full.Writeln("line"); }), 101);

    // Output written before a failure is on disk: each write reaches the file at once.
    const fs::path p = dir.path / "partial";
    rtl::TextFile f;
    f.Assign(p.string());
    f.Rewrite();
    f.Writeln("kept");
    EXPECT_EQ(slurp(p), "kept\r\n");
    f.Close();
    EXPECT_EQ(error_of([&] { f.Writeln("after close"); }), 103);
}

} // namespace

namespace {

TEST(TextFile, ErrnoToRunTimeErrorNumbers) {
    struct Case {
        int err, on_open, on_write;
    };
    const Case cases[] = {
        {ENOENT, 2, 101}, {ENOTDIR, 3, 101}, {EMFILE, 4, 101}, {EACCES, 5, 5},     {EPERM, 5, 5},
        {EROFS, 5, 101},  {EISDIR, 5, 101},  {ENOSPC, 5, 101}, {EFBIG, 5, 101},    {EIO, 5, 101},
        {EBADF, 5, 103},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rtl::error_for_open(c.err), c.on_open) << "errno " << c.err;
        EXPECT_EQ(rtl::error_for_write(c.err), c.on_write) << "errno " << c.err;
    }
}

} // namespace
