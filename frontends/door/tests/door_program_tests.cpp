// The real vokapp as a door, called over a socket pair (telnet, through DOOR32.SYS) and over
// a pseudo-terminal, compared with headless runs of the same keys.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/door/ansi_bbs.hpp"
#include "frontends/door/tests/bbs_model.hpp"
#include "frontends/door/tests/door_session.hpp"
#include "testsupport/files.hpp"
#include "testsupport/headless_run.hpp"
#include "testsupport/temp_dir.hpp"
#include "vokapp/tests/form_keys.hpp"

namespace frontends::door {
namespace {

namespace fs = std::filesystem;
using testing::Call;
using testing::CallerStep;
using testing::Link;
using testing::Session;
using testsupport::TempDir;

// The form filled as a caller types it, and the same keys as a key script. Field ends go
// round the ways a BBS terminal sends Enter, with Tab between; a typing error is taken back
// with Backspace (08h and 7Fh), and Up then Down goes back a field and on again.
struct Form {
    std::vector<CallerStep> caller;
    std::string script;
};

Form whole_form(bool telnet_options) {
    Form f;
    const std::string iac_will_naws = "\xff\xfb\x1f";
    f.caller.push_back({"x", 300});
    f.script = "x";
    const std::string cr_nul("\r\0", 2);
    int n = 0;
    auto field = [&](const std::string& answer) {
        std::string bytes = answer, keys = answer;
        if (n == 0) {
            bytes += "z\x08y\x7f";
            keys += "z{Backspace}y{Backspace}";
        }
        switch (n % 4) {
        case 0: bytes += "\r"; keys += "{Enter}"; break;
        case 1: bytes += "\r\n"; keys += "{Enter}"; break;
        case 2: bytes += cr_nul; keys += "{Enter}"; break;
        default: bytes += "\t"; keys += "{Tab}"; break;
        }
        if (n == 3) {
            bytes += "\x1b[A\x1b[B";
            keys += "{Up}{Down}";
        }
        // The client's telnet options come between keys, cut between reads (on a socket; on a
        // pty the board has taken them out).
        if (telnet_options && n == 5) bytes += iac_will_naws.substr(0, 2);
        if (telnet_options && n == 6) bytes = iac_will_naws.substr(2) + std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9) + bytes;
        f.caller.push_back({bytes, 40});
        f.script += keys;
        ++n;
    };
    std::vector<std::string> page1 = vokapp_test::kNightOwlPage1, page2 = vokapp_test::kNightOwlPage2;
    page1.resize(19);
    page2.resize(24);
    for (const auto& a : page1) field(a);
    for (const auto& a : page2) field(a);
    return f;
}

// What a caller sees of a screen dump: a blank's foreground and a full block's background do
// not show, blinking text (attribute bit 7 while blinking is on) is shown steady, and without
// bright backgrounds a bright one is its dark half.
std::vector<std::uint8_t> look(const std::vector<std::uint8_t>& dump, bool blink_on, bool bright) {
    std::vector<std::uint8_t> out(dump.size());
    for (std::size_t i = 0; i + 1 < dump.size(); i += 2) {
        const std::uint8_t ch = sendable(dump[i]);
        std::uint8_t fg = dump[i + 1] & 15;
        std::uint8_t bg = dump[i + 1] >> 4;
        if (blink_on || !bright) bg &= 7;
        if (ch == ' ') fg = 7;
        if (ch == 0xDB) bg = 0;
        out[i] = ch;
        out[i + 1] = static_cast<std::uint8_t>(fg | bg << 4);
    }
    return out;
}

std::string first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "cell " + std::to_string(i / 2 % 80 + 1) + "," + std::to_string(i / 160 + 1) +
                   (i % 2 ? " attribute " : " character ") + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return a.size() == b.size() ? "" : "sizes differ";
}

std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
}

int run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Renders with ansilove; true when it could.
bool ansilove(const fs::path& in, const fs::path& png, const std::string& flags) {
    return run_shell("ansilove -q " + flags + " -o '" + png.string() + "' '" + in.string() + "' >/dev/null 2>&1") == 0 &&
           fs::exists(png);
}

TEST(DoorProgram, SessionsEqualTheHeadlessRunOfTheSameKeys) {
    const Form form = whole_form(true);
    TempDir headless_dir;
    testsupport::HeadlessRun h;
    h.exe = testsupport::program("vokapp");
    h.dir = headless_dir.path;
    h.keys = form.script;
    const testsupport::RunResult want = testsupport::run_headless(h);
    ASSERT_EQ(want.exit_code, 0) << want.stderr_text;
    const std::string want_file = testsupport::read_file(headless_dir / "NIGHTOWL.19");
    ASSERT_FALSE(want_file.empty());
    const bool blink_on = want.state["blink"].b;

    struct Case {
        const char* what;
        Link link;
        bool bright;
    } cases[] = {{"socket, bright backgrounds", Link::Socket, true}, {"pty, no answer to the query", Link::Pty, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Call call;
        call.link = c.link;
        call.steps = whole_form(c.link == Link::Socket).caller;
        call.answer_bright = c.bright;
        const Session s = testing::call(dir.path, call);
        ASSERT_EQ(s.exit_code, 0) << s.stderr_text;
        EXPECT_EQ(testsupport::read_file(dir / "NIGHTOWL.19"), want_file);

        // Code page 437, not UTF-8: no UTF-8 lead byte of box drawing or blocks with its follower.
        for (std::size_t i = 0; i + 1 < s.received.size(); ++i)
            if (s.received[i] == '\xe2' && (s.received[i + 1] == '\x94' || s.received[i + 1] == '\x95' ||
                                            s.received[i + 1] == '\x96'))
                ADD_FAILURE() << "UTF-8 at byte " << i;
        if (c.link == Link::Socket) {
            // The greeting, and nothing more: every option of the client was answered by silence
            // or a refusal of NAWS.
            EXPECT_EQ(s.telnet, std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x03\xff\xfd\x00"
                                             "\xff\xfe\x1f", 18));
        }
        testing::BbsModel model;
        model.apply(s.received);
        for (const std::string& p : model.problems()) ADD_FAILURE() << p;
        EXPECT_EQ(model.bright_backgrounds(), false);  // switched off again at the end
        EXPECT_EQ(s.received.find("\x1b[?33h") != std::string::npos, c.bright);
        const std::string diff = first_difference(look(model.dump(), false, true), look(want.screen, blink_on, c.bright));
        EXPECT_EQ(diff, "");

        if (c.link != Link::Socket) continue;
        // The last page as sent (from the last erase on) rendered by ansilove, against the
        // headless screen dump rendered by ansilove as binary text.
        const std::size_t erase = s.received.rfind("\x1b[2J");
        ASSERT_NE(erase, std::string::npos);
        std::ofstream(dir / "door.ans", std::ios::binary) << "\x1b[0m" << s.received.substr(erase);
        std::vector<std::uint8_t> bin = want.screen;
        for (std::size_t i = 0; i + 1 < bin.size(); i += 2) {
            bin[i] = sendable(bin[i]);
            if (blink_on) bin[i + 1] &= 0x7F;
        }
        std::ofstream(dir / "headless.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
        if (run_shell("command -v ansilove >/dev/null") != 0) GTEST_SKIP() << "no ansilove";
        ASSERT_TRUE(ansilove(dir / "door.ans", dir / "door.png", ""));
        ASSERT_TRUE(ansilove(dir / "headless.bin", dir / "headless.png", "-c 80"));
        // The stream draws nothing below its last row that is not blank: the pictures are
        // compared down to there, and the rest of the form page must be black.
        const std::string door_png = (dir / "door.png").string(), headless_png = (dir / "headless.png").string();
        const std::string top = (dir / "headless-top.png").string(), rest = (dir / "headless-rest.png").string();
        ASSERT_EQ(run_shell("h=$(identify -format %h '" + door_png + "') && convert '" + headless_png +
                            "' -crop 640x${h}+0+0 +repage '" + top + "' && convert '" + headless_png +
                            "' -crop 640x$((400-h))+0+${h} +repage '" + rest + "'"),
                  0);
        const int same = run_shell("compare -metric AE '" + door_png + "' '" + top + "' null: 2>/dev/null");
        EXPECT_EQ(same, 0);
        EXPECT_EQ(run_shell("test \"$(convert '" + rest + "' -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)\" = 0"),
                  0);
        if (same != 0)
            for (const char* f : {"door.ans", "door.png", "headless.bin", "headless.png"})
                fs::copy_file(dir / f, fs::path(::testing::TempDir()) / f, fs::copy_options::overwrite_existing);
    }
}

TEST(DoorProgram, ADroppedConnectionEndsTheFormWith255AndNoFile) {
    for (const Link link : {Link::Socket, Link::Pty}) {
        SCOPED_TRACE(link == Link::Socket ? "socket closed" : "terminal hung up");
        TempDir dir;
        Call call;
        call.link = link;
        call.steps = {{"x", 300}, {"night owl\tAnn", 1500}};
        call.hang_up_after_steps = true;
        call.hang_up_wait_ms = 500;
        const Session s = testing::call(dir.path, call);
        EXPECT_EQ(s.exit_code, 255) << s.stderr_text;
        EXPECT_TRUE(files_in(dir.path).empty());
        EXPECT_NE(s.stderr_text.find(link == Link::Socket ? "the caller hung up" : "signal 1"), std::string::npos)
            << s.stderr_text;
    }
}

// A hang-up right after the last key: the file is written whole between two screens, or not
// at all.
TEST(DoorProgram, AHangUpAfterTheLastKeyLeavesAWholeFileOrNone) {
    const Form form = whole_form(true);
    TempDir headless_dir;
    testsupport::HeadlessRun h;
    h.exe = testsupport::program("vokapp");
    h.dir = headless_dir.path;
    h.keys = form.script;
    ASSERT_EQ(testsupport::run_headless(h).exit_code, 0);
    const std::string whole = testsupport::read_file(headless_dir / "NIGHTOWL.19");
    for (const int wait_ms : {0, 900, 1400}) {
        TempDir dir;
        Call call;
        call.steps = form.caller;
        call.hang_up_after_steps = true;
        call.hang_up_wait_ms = wait_ms;
        const Session s = testing::call(dir.path, call);
        SCOPED_TRACE("hang-up " + std::to_string(wait_ms) + " ms after the last key, exit " +
                     std::to_string(s.exit_code));
        EXPECT_TRUE(s.exit_code == 0 || s.exit_code == 255) << s.stderr_text;
        if (fs::exists(dir / "NIGHTOWL.19")) EXPECT_EQ(testsupport::read_file(dir / "NIGHTOWL.19"), whole);
        else EXPECT_EQ(s.exit_code, 255);
        EXPECT_LE(files_in(dir.path).size(), 1u);
    }
}

TEST(DoorProgram, DropFilesThatCannotBeServedAreRefused) {
    struct Case {
        const char* what;
        std::string dropfile;  // empty: none written
        const char* said;
    } cases[] = {
        {"missing", "", "cannot read the drop file DOOR32.SYS: "},
        {"malformed", "2\r\n5\r\n", "the drop file DOOR32.SYS has 2 lines"},
        {"a serial line", "1\r\n5\r\n19200\r\nB\r\n1\r\nA\r\nB\r\n10\r\n30\r\n1\r\n1\r\n", "serial line"},
        {"ASCII only", "0\r\n0\r\n0\r\nB\r\n1\r\nA\r\nB\r\n10\r\n30\r\n0\r\n1\r\n", "ASCII only"},
        {"a handle that is no socket", "2\r\n2\r\n0\r\nB\r\n1\r\nA\r\nB\r\n10\r\n30\r\n1\r\n1\r\n",
         "socket handle 2, which is no socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.dropfile.empty()) std::ofstream(dir / "DOOR32.SYS") << c.dropfile;
        testsupport::HeadlessRun r;
        r.exe = testsupport::program("vokapp");
        r.dir = dir.path;
        r.args = {"--frontend=door", "--dropfile=DOOR32.SYS"};
        const testsupport::RunResult res = testsupport::run_headless(r);
        EXPECT_EQ(res.exit_code, 64);
        EXPECT_EQ(res.stderr_text.rfind("vokapp: ", 0), 0u) << res.stderr_text;
        EXPECT_NE(res.stderr_text.find(c.said), std::string::npos) << res.stderr_text;
    }
    TempDir dir;
    testsupport::HeadlessRun r;
    r.exe = testsupport::program("vgaintro");
    r.dir = dir.path;
    r.args = {"--frontend=door"};
    const testsupport::RunResult res = testsupport::run_headless(r);
    EXPECT_EQ(res.exit_code, 64);
    EXPECT_NE(res.stderr_text.find("vgaintro: --frontend=door: vgaintro draws in VGA graphics"), std::string::npos)
        << res.stderr_text;
}

} // namespace
} // namespace frontends::door
