/*
 * Exercises rtl::TextFile against the real file system: CRLF line ends and truncation on Rewrite,
 * run-time error numbers for bad names and closed files, refusals decided by what stands at the
 * name, writes that continue through signals, a full device, and the errno tables. A failing
 * operation stops by throwing HaltRequest, which error_of catches, so cases can run in a loop.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "rtl/system.hpp"
#include "rtl/textfile.hpp"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        // The process id and the object's address together keep two live TempDirs apart, even
        // across processes running the tests at once.
        path = fs::temp_directory_path() / ("rtl_tests_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path);
    }
    // remove_all also takes the read-only file, the links and the FIFO the tests leave behind.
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
    // Content longer than what follows, so the exact match below shows Rewrite truncates.
    std::ofstream(p) << "an older and much longer content than the new one";
    rtl::TextFile f;
    f.Assign(p.string());
    f.Rewrite();
    f.Writeln("first");
    f.Write('x');
    f.Write(rtl::ShortString("\x1b[0m"));
    f.Writeln();
    f.Close();
    // Writeln ends a line with "\r\n", while Write of a char or a ShortString adds nothing.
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
        // A fresh TextFile per case, so one failed Rewrite cannot affect the next.
        rtl::TextFile f;
        f.Assign(c.name);
        EXPECT_EQ(error_of([&] { f.Rewrite(); }), c.want) << c.what;
    }

    rtl::TextFile never_opened;
    // A file that was never opened gives 103 for Write and for Close alike.
    EXPECT_EQ(error_of([&] { never_opened.Write("x"); }), 103);
    EXPECT_EQ(error_of([&] { never_opened.Close(); }), 103);
}

// What stands at the name decides, not the rights of whoever runs the program: root too
// gets "access denied" for a read-only file, a link is never followed out of the directory,
// and a named pipe nobody reads is not waited for.
TEST(TextFile, WhatStandsAtTheNameIsRespected) {
    TempDir dir;
    std::ofstream(dir.path / "readonly") << "keep";
    // There is no write bit for anyone.
    fs::permissions(dir.path / "readonly", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(dir.path / "target") << "keep";
    fs::create_symlink(dir.path / "target", dir.path / "link");
    // The link points at a name that does not exist; the last check shows Rewrite did not create
    // it.
    fs::create_symlink(dir.path / "nowhere", dir.path / "dangling");
    // The FIFO has no reader here, so an open that waited for one would hang the test.
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* detail;
    } cases[] = {
        {"readonly", "the file is read-only"},
        {"link", "a symbolic link stands at that name and is not followed"},
        {"dangling", "a symbolic link stands at that name and is not followed"},
        {"fifo", "a named pipe that nobody reads"},
    };
    for (const auto& c : cases) {
        rtl::TextFile f;
        const std::string name = (dir.path / c.name).string();
        f.Assign(name);
        // All four are refused with 5. last_file_failure then holds the detail that describe puts
        // after the error number.
        EXPECT_EQ(error_of([&] { f.Rewrite(); }), 5) << c.name;
        const rtl::FileFailure* failure = rtl::last_file_failure();
        ASSERT_NE(failure, nullptr) << c.name;
        EXPECT_EQ(rtl::describe(*failure),
                  name + " could not be written: access denied (run-time error 5): " + c.detail);
    }
    // Nothing was written through the read-only file or the followed link.
    EXPECT_EQ(slurp(dir.path / "readonly"), "keep");
    EXPECT_EQ(slurp(dir.path / "target"), "keep");
    EXPECT_FALSE(fs::exists(dir.path / "nowhere"));
}

// A signal that interrupts a write is no file error: the write goes on where it stopped.
TEST(TextFile, AnInterruptedWriteGoesOn) {
    TempDir dir;
    const fs::path fifo = dir.path / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction sa {};
    sa.sa_handler = [](int) {};  // no SA_RESTART: a blocked write returns EINTR
    sigemptyset(&sa.sa_mask);
    struct sigaction old {};
    sigaction(SIGUSR1, &sa, &old);

    std::string got;
    std::atomic<bool> opened{false};
    std::thread reader([&] {
        // O_NONBLOCK opens the read end without waiting for a writer; setting opened lets the
        // writer's Rewrite find a reader present.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        opened = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the writer fills the pipe, then waits
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
    });
    const pthread_t writer = pthread_self();
    // Twenty signals, 10 ms apart, go to the main thread, which does the write and blocks on the
    // full pipe during the reader's pause.
    std::thread interrupter([&] {
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            pthread_kill(writer, SIGUSR1);
        }
    });
    rtl::TextFile f;
    f.Assign(fifo.string());
    while (!opened) ::usleep(1000);
    // Far more than the pipe can hold at once, so the write blocks and is interrupted several
    // times.
    const std::string big(300'000, 'x');
    const int error = error_of([&] {
        f.Rewrite();
        f.Write(big);
        f.Close();
    });
    interrupter.join();
    reader.join();
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(error, 0);
    // Every byte arrived, so each interrupted write went on where it stopped.
    EXPECT_EQ(got.size(), big.size());
}

TEST(TextFile, WriteToAFullDeviceStopsWith101AndKeepsWhatCameBefore) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    rtl::TextFile full;
    // /dev/full opens normally but every write to it fails with ENOSPC.
    full.Assign("/dev/full");
    full.Rewrite();
    EXPECT_EQ(error_of([&] { full.Writeln("line"); }), 101);

    // Output written before a failure is on disk: each write reaches the file at once.
    const fs::path p = dir.path / "partial";
    rtl::TextFile f;
    f.Assign(p.string());
    f.Rewrite();
    f.Writeln("kept");
    // Read before Close: the line is already in the file without any flush.
    EXPECT_EQ(slurp(p), "kept\r\n");
    f.Close();
    // After Close the file counts as not open again: 103.
    EXPECT_EQ(error_of([&] { f.Writeln("after close"); }), 103);
}

} // namespace

namespace {

// The same errno maps differently at open and at write: ENOENT is 2 when opening but 101 when
// writing, EACCES and EPERM are 5 for both, and EBADF is 103 only when writing.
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
