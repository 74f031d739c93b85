/*
 * Tests hostio against real files in a temporary directory. Reads are checked on regular files and
 * on a missing name, a directory, a pipe, a device and an oversized file. Writes are checked as
 * they create, replace, follow a link, fail without loss, and go into devices and pipes. Each test
 * checks the returned kind or flag and what is left on disk, and entries counts the directory to
 * show that no temporary remains.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "hostio/hostio.hpp"
#include "testsupport/temp_dir.hpp"

namespace fs = std::filesystem;
using hostio::ReadError;
using testsupport::TempDir;

namespace {

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the kind of the thrown ReadError, or nullopt when the read succeeds, and also checks
// that the message names the path.
std::optional<ReadError::Kind> read_error(const fs::path& p, std::size_t bound) {
    try {
        hostio::read_regular_file(p.string(), bound);
    } catch (const ReadError& e) {
        EXPECT_NE(e.message.find(p.string()), std::string::npos) << e.message;
        return e.kind;
    }
    return std::nullopt;
}

bool write(const fs::path& p, const std::string& bytes, std::string& error) {
    return hostio::write_file(p.string(), bytes.data(), bytes.size(), error);
}

int entries(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

} // namespace

TEST(HostRead, RegularFileUpToItsBound) {
    TempDir t;
    put(t / "a", "hello");
    EXPECT_EQ(hostio::read_regular_file((t / "a").string(), 5), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    put(t / "empty", "");
    // A bound of 0 still reads an empty file: the one-byte buffer receives nothing.
    EXPECT_TRUE(hostio::read_regular_file((t / "empty").string(), 0).empty());
}

TEST(HostRead, RefusesWhatIsNoFileOrTooLarge) {
    TempDir t;
    put(t / "big", std::string(11, 'x'));
    fs::create_directory(t / "dir");
    // With no writer, the non-blocking open succeeds at once and fstat then reports a pipe.
    ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
    const struct {
        fs::path path;
        std::optional<ReadError::Kind> kind;
    } cases[] = {
        {t / "missing", ReadError::Kind::CannotOpen},
        {t / "dir", ReadError::Kind::CannotOpen},
        {t / "fifo", ReadError::Kind::NotRegular},  // no writer: must not wait for one
        {"/dev/zero", ReadError::Kind::NotRegular},  // would never end
        {t / "big", ReadError::Kind::TooLarge},
    };
    // The bound of 10 is one byte short of the 11 bytes in big.
    for (const auto& c : cases) EXPECT_EQ(read_error(c.path, 10), c.kind) << c.path;
}

TEST(HostWrite, CreatesAndReplacesWithoutLeavingTemporaries) {
    TempDir t;
    std::string error;
    ASSERT_TRUE(write(t / "out", "first", error)) << error;
    EXPECT_EQ(get(t / "out"), "first");
    ::chmod((t / "out").c_str(), 0640);
    ASSERT_TRUE(write(t / "out", "second", error)) << error;
    EXPECT_EQ(get(t / "out"), "second");
    EXPECT_EQ(fs::status(t / "out").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(t.path), 1);
}

TEST(HostWrite, ALinkIsWrittenThroughAndStaysALink) {
    TempDir t;
    put(t / "real", "old");
    fs::create_symlink(t / "real", t / "link");
    std::string error;
    ASSERT_TRUE(write(t / "link", "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(t / "link"));
    EXPECT_EQ(get(t / "real"), "new");
}

TEST(HostWrite, AFailedWriteLeavesTheOldFile) {
    TempDir t;
    put(t / "out", "keep me");
    // A file-size limit makes the write fail as a full disk does.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool ok = write(t / "out", "much more than four bytes", error);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find((t / "out").string()), std::string::npos) << error;
    EXPECT_EQ(get(t / "out"), "keep me");
    // Only "out" remains, so the temporary was removed after the failure.
    EXPECT_EQ(entries(t.path), 1);
}

TEST(HostWrite, DevicesAndPipesAreWrittenWhereTheyStand) {
    TempDir t;
    std::string error;
    EXPECT_TRUE(write("/dev/null", "x", error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // /dev/full refuses every write with ENOSPC, and the device stays where it is.
    EXPECT_FALSE(write("/dev/full", "x", error));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
    // The open fails with ENXIO, since the pipe has no reader yet.
    EXPECT_FALSE(write(t / "fifo", "x", error));  // nobody reads: refused at once
    EXPECT_NE(error.find("nobody reads"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_fifo(t / "fifo"));

    std::string got;
    // The reader reads until end of file, which comes when write_in_place closes its end.
    std::thread reader([&] {
        const int fd = ::open((t / "fifo").c_str(), O_RDONLY);
        char buf[64];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
    });
    // The reader may not have opened yet: try until it has.
    bool ok = false;
    // Up to 500 tries 2 ms apart, about a second, until the reader has opened and the non-blocking
    // open succeeds.
    for (int i = 0; i < 500 && !ok; ++i) {
        ok = write(t / "fifo", "through the pipe", error);
        if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    reader.join();
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(got, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(t / "fifo"));
}

TEST(HostWrite, RefusesADirectoryAndAMissingDirectory) {
    TempDir t;
    fs::create_directory(t / "dir");
    std::string error;
    // A directory is neither a character device nor a pipe, so write_in_place refuses it and
    // leaves it in place.
    EXPECT_FALSE(write(t / "dir", "x", error));
    EXPECT_TRUE(fs::is_directory(t / "dir"));
    // stat reports the name missing, and mkstemp then fails in the directory that does not exist.
    EXPECT_FALSE(write(t / "no" / "such", "x", error));
}
