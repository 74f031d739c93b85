/*
 * Helpers shared by the GIF and APNG tests. TempDir gives each test a private directory that is
 * removed with its contents. text_picture builds repeatable 720 by 400 pictures from a seed, and
 * ffprobe_frames asks ffprobe for the codec and frame count when it is installed. check_faults
 * drives an encoder factory through failing cases and checks each error message and which files
 * the directory holds afterwards.
 */
#pragma once
// What the GIF and APNG tests share: a directory of their own, pictures, ffprobe, and the
// faults both encoders must report.
#include "record/encoder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace record_test {

namespace fs = std::filesystem;

// check_faults expects an encoder to refuse any other size, such as 640 by 400.
constexpr int kW = 720;
constexpr int kH = 400;

using Pixels = std::vector<std::uint32_t>;
using Make = std::function<std::unique_ptr<record::Encoder>(const std::string&)>;

// The Picture points at p's storage, so p must outlive the call that uses it.
inline record::Picture picture_of(const Pixels& p) {
    return {kW, kH, p.data()};
}

// A fresh empty directory, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        // mkdtemp fills in the trailing XXXXXX in place, so it needs a writable string.
        std::string t = (fs::temp_directory_path() / "record_test.XXXXXX").string();
        if (::mkdtemp(t.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir_ = t;
    }
    ~TempDir() {
        std::error_code ec;
        // This overload reports failure through ec instead of throwing from the destructor.
        fs::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    // The order of the names is unspecified; callers compare the result only when it has at most
    // one entry.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        return out;
    }

private:
    fs::path dir_;
};

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty vector, since the failed stream yields no characters.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text-mode-like: 16 colours in cells of 9 x 16, from a seed.
inline Pixels text_picture(std::uint32_t seed) {
    static const std::uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    Pixels p(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Every pixel in a 9 by 16 cell gets the same hash. The seed is XORed in and the
            // result multiplied by a fixed odd constant to mix the bits.
            std::uint32_t h = static_cast<std::uint32_t>((x / 9) * 131 + (y / 16) * 7919) ^ seed;
            h *= 0x9E3779B1u;
            // A fixed diagonal pattern inside each cell picks the ink pixels. Ink takes bits 24 to
            // 27 of the hash and the rest take bits 28 to 31, so a cell shows two colours, which
            // may be equal. For example, x % 9 = 0 and y % 16 = 5 gives 5 % 5 = 0, so that pixel
            // is ink.
            const bool ink = ((x % 9) * 3 + (y % 16)) % 5 == 0;
            p[static_cast<std::size_t>(y) * kW + x] = colours[(h >> (ink ? 24 : 28)) & 15];
        }
    return p;
}

// ffprobe's "codec,frames" of a file, or "" when ffprobe is not installed.
inline std::string ffprobe_frames(const std::string& file) {
    if (::access("/usr/bin/ffprobe", X_OK) != 0) return "";
    const std::string cmd = "/usr/bin/ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=codec_name,nb_read_frames -of csv=p=0 '" + file + "'";
    FILE* f = ::popen(cmd.c_str(), "r");
    // "?" matches no expected result, so a failed popen fails the comparison instead of skipping
    // it.
    if (f == nullptr) return "?";
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
    ::pclose(f);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Faults every lossless encoder reports the same way, and leaves no file behind.
inline void check_faults(const Make& make, const std::string& ext) {
    // First case: a path in a directory that does not exist must throw a message that starts with
    // the path and ": ".
    TempDir dir;
    const std::string missing = dir.file("no-such-dir/x." + ext);
    try {
        make(missing);
        ADD_FAILURE() << "no error for a missing directory";
    } catch (const record::Error& e) {
        // rfind with position 0 tests whether the message starts with the string.
        EXPECT_EQ(e.message.rfind(missing + ": ", 0), 0u) << e.message;
    }

    const std::string path = dir.file("a." + ext);
    const Pixels pic = text_picture(1);
    {
        auto enc = make(path);
        const Pixels small(640 * 400, 0);
        // A wrong size must throw, and finishing with no frames kept must throw too.
        EXPECT_THROW(enc->add({640, 400, small.data()}), record::Error);
        EXPECT_THROW(enc->finish(), record::Error);  // no frames
    }
    {
        // This encoder is destroyed without finish; the empty listing below shows it left no file.
        auto enc = make(path);
        enc->add(picture_of(pic));
        enc->add(picture_of(pic));
        // Destroyed without finish.
    }
    EXPECT_TRUE(dir.names().empty());
    {
        auto enc = make(path);
        enc->add(picture_of(pic));
        enc->finish();
        // Adding after finish must throw, and the finished file must be the only entry.
        EXPECT_THROW(enc->add(picture_of(pic)), record::Error);
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a." + ext});

    // A full disk, as a file size limit in a child: the error surfaces and no file stays.
    const std::string limited = dir.file("full." + ext);
    // Forking confines the file size limit to the child; the parent judges only the exit code.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 40 pictures of patternless noise in 256 colours cannot be packed into 64 KiB, so the
        // limit is sure to be hit.
        const rlimit lim{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        int code = 3;
        try {
            auto enc = make(limited);
            Pixels noise(static_cast<std::size_t>(kW) * kH);
            std::uint32_t s = 12345;
            for (int f = 0; f < 40; ++f) {
                for (auto& p : noise) {
                    s = s * 1103515245u + 12345u;
                    p = (s >> 16) & 0xFF;  // 256 colours, no pattern
                }
                enc->add(picture_of(noise));
            }
            enc->finish();
        } catch (const record::Error& e) {
            // 0 only when the message starts with the path; a message that starts otherwise gives
            // 4.
            code = e.message.rfind(limited + ": ", 0) == 0 ? 0 : 4;
        }
        // Even a correct error counts as a failure (5) if the file is still there.
        if (code == 0 && fs::exists(limited)) code = 5;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no error, 4: wrong message, 5: a file was left";
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a." + ext});
}

} // namespace record_test
