// The packer's outputs replace a file only once it is written whole: a write that fails
// leaves what stood at the path as it was, and a named pipe nobody reads is not waited on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>

#include "tools/packer/errors.hpp"
#include "testsupport/files.hpp"
#include "tools/packer/pack.hpp"
#include "tools/packer/tests/source_fixture.hpp"

namespace packer {
namespace {

namespace fs = std::filesystem;
using testing::SourceDir;

// Files may grow to `bytes` while it lives; a write past that fails (EFBIG) instead of
// ending the process.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ turns a write past the limit into a failed write; only the soft limit is
    // lowered, and the hard limit stays so that the destructor can raise it again.
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit small{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // Restores the limit before the handler, so no write after this can be stopped by the lowered
    // limit.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    // The limits in force before the constructor, put back by the destructor.
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// Returns the SourceError's message, or "" when f finishes; any other exception passes through.
std::string refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const SourceError& e) {
        return e.what();
    }
    return "";
}

// Counts the entries of a directory, so that a temporary file left beside the outputs would show.
int entries(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(OutputWrites, FailedBlockWriteKeepsTheOldImage) {
    SourceDir dir;
    // The blocks come from the fixture's default sources, packed before the limit is set.
    const Blocks b = pack(dir.settings());
    fs::create_directories(dir.path("image"));
    for (const char* name : {"font.bin", "introdata.bin", "picture.bin"}) dir.write("image/" + std::string(name), "OLD");
    std::string message;
    {
        // The scope lifts the limit before the checks below read the files.
        FileSizeLimit limit(1000);
        message = refusal([&] { write_blocks(b, dir.path("image").string()); });
    }
    // The block files together exceed 1000 bytes, so a write fails and its message names font.bin.
    EXPECT_NE(message.find("font.bin: File too large"), std::string::npos) << message;
    for (const char* name : {"font.bin", "introdata.bin", "picture.bin"}) EXPECT_TRUE(testsupport::read_file(dir.path("image") / name) == "OLD") << name;
    EXPECT_EQ(entries(dir.path("image")), 3);  // no temporary left behind
}

TEST(OutputWrites, FailedUnpackAndCppWritesKeepTheOldFiles) {
    SourceDir dir;
    const Blocks b = pack(dir.settings());
    fs::create_directories(dir.path("sources"));
    dir.write("sources/settings.txt", "OLD");
    dir.write("builtin.cpp", "OLD");
    std::string unpack_message, cpp_message;
    {
        // 100 bytes is less than the settings file and the generated source need, so both writes
        // fail.
        FileSizeLimit limit(100);
        unpack_message = refusal([&] { unpack(b, dir.path("sources").string()); });
        // The C++ source is built whole before write_output, so only the write meets the limit.
        cpp_message = refusal([&] { write_output(dir.path("builtin.cpp").string(), builtin_source(b)); });
    }
    EXPECT_NE(unpack_message.find("settings.txt: File too large"), std::string::npos) << unpack_message;
    EXPECT_NE(cpp_message.find("builtin.cpp: File too large"), std::string::npos) << cpp_message;
    EXPECT_TRUE(testsupport::read_file(dir.path("sources/settings.txt")) == "OLD");
    EXPECT_TRUE(testsupport::read_file(dir.path("builtin.cpp")) == "OLD");  // no dump of a partial file
}

TEST(OutputWrites, NamedPipeWithoutAReaderIsNotWaitedOn) {
    SourceDir dir;
    const Blocks b = pack(dir.settings());
    fs::create_directories(dir.path("image"));
    const fs::path fifo = dir.path("image") / "font.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Runs in another thread, so an open that blocks on the pipe cannot hang the test itself.
    auto run = std::async(std::launch::async, [&] { return refusal([&] { write_blocks(b, dir.path("image").string()); }); });
    int reader = -1;
    if (run.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "blocked on a named pipe";
        // Opening the read end lets a writer stuck in open go on, so run.get() returns.
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the blocked open go on
    }
    const std::string message = run.get();
    if (reader >= 0) ::close(reader);
    EXPECT_NE(message.find("font.bin: a named pipe that nobody reads"), std::string::npos) << message;
    // The pipe itself must stand afterwards, neither removed nor replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(OutputWrites, WhatIsNoDirectoryOrNoFileIsNamed) {
    SourceDir dir;
    const Blocks b = pack(dir.settings());
    // A regular file where a directory must be made, both for the image and as the parent of an
    // unpack directory.
    dir.write("plain", "x");
    EXPECT_NE(refusal([&] { write_blocks(b, dir.path("plain").string()); }).find("plain: cannot make the directory"), std::string::npos);
    EXPECT_NE(refusal([&] { unpack(b, (dir.path("plain") / "sub").string()); }).find("plain/sub: cannot make the directory"),
              std::string::npos);
    // A directory stands where the block file font.bin is to go; it must be refused and left in
    // place.
    fs::create_directories(dir.path("image/font.bin"));
    EXPECT_NE(refusal([&] { write_blocks(b, dir.path("image").string()); }).find("font.bin: is a directory"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir.path("image/font.bin")));
}

} // namespace
} // namespace packer
