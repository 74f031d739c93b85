// A caller who types nothing past the limit: the form is run in this process with a door of a
// short limit, so that the test need not wait minutes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "frontends/door/door_frontend.hpp"
#include "frontends/run/runner.hpp"
#include "testsupport/temp_dir.hpp"
#include "vokapp/program.hpp"

namespace frontends::door {
namespace {

TEST(DoorIdle, ACallerIdlePastTheLimitIsToldAndTheFormEndsWith255) {
    testsupport::TempDir dir;
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    std::string received;
    std::thread caller([&] {
        // The logo key, one letter of the handle, then nothing.
        const std::string keys = "xn";
        ASSERT_EQ(::write(sv[0], keys.data(), 1), 1);
        char buf[4096];
        bool typed = false;
        for (;;) {
            const ssize_t n = ::read(sv[0], buf, sizeof buf);
            if (n <= 0) break;
            received.append(buf, static_cast<std::size_t>(n));
            if (!typed && received.find("Handle") != std::string::npos) {
                typed = ::write(sv[0], keys.data() + 1, 1) == 1;
            }
        }
    });
    std::string out_dir = "--out-dir=" + dir.path.string();
    std::string a0 = "vokapp", a1 = "--frontend=door";
    char* argv[] = {a0.data(), a1.data(), out_dir.data(), nullptr};
    const int code = run_with(3, argv, vokapp::program(), [&](FrontendChoice choice, const FrontendConfig& config) {
        EXPECT_EQ(choice, FrontendChoice::Door);
        return std::unique_ptr<Frontend>(new DoorFrontend(config, Connection{sv[1], sv[1], true, 1'500'000'000}));
    });
    ::shutdown(sv[1], SHUT_RDWR);
    caller.join();
    ::close(sv[0]);
    ::close(sv[1]);
    EXPECT_EQ(code, 255);
    EXPECT_NE(received.find("\x1b[25;1HNo key for 1 minute: the application ends here, nothing is saved."),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

} // namespace
} // namespace frontends::door
