// The programs in a real terminal (tmux): what they show, what they write, and that the
// terminal is left as it was. Each test skips when tmux or the program is not built.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/terminal/tests/tmux_session.hpp"
#include "testsupport/headless_run.hpp"
#include "testsupport/temp_dir.hpp"

namespace frontends::term::testing {
namespace {

using testsupport::program;
using testsupport::TempDir;

#define REQUIRE_PROGRAM(exe)                                                                     \
    do {                                                                                         \
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";                          \
        if (!fs::exists(exe)) GTEST_SKIP() << (exe).string() << " is not built yet";             \
    } while (0)

// One step of a form session, typed in the terminal and written as a key script.
struct Step {
    std::string text;      // literal characters
    std::string tmux_key;  // or a named key
    std::string script_key;
};
Step txt(std::string s) { return {std::move(s), {}, {}}; }
Step key(std::string tmux_name, std::string script_name) { return {{}, std::move(tmux_name), std::move(script_name)}; }

std::vector<Step> form_session() {
    const Step tab = key("Tab", "{Tab}");
    std::vector<Step> s = {txt("Night Owl!"), key("BSpace", "{Backspace}"), txt("?"), tab,
                           txt("Ann Smith"), key("Enter", "{Enter}"), txt("19"), tab, txt("7"), tab,
                           txt("12 Elm St"), tab, key("BTab", "{S-Tab}"), txt("reet"), tab};
    const char* rest1[] = {"Apt. 4", "Copper Harbour", "MI", "123456789", "5550101234", "5550109876",
                           "Acme 14400", "386/33", "I draw.", "I code.", "", "line four", "", "the end"};
    for (const char* a : rest1) {
        if (*a) s.push_back(txt(a));
        s.push_back(tab);
    }
    const char* page2[] = {"The Rusty Anchor", "5550109999", "Night Shift", "5550105555", "Third Board", "555010",
                           "Group A", "", "Group C", "", "", "Group F", "x", "", "X", "", "x", "o", "f", "p", "w",
                           "v", "q", "l"};
    for (const char* a : page2) {
        if (*a) s.push_back(txt(a));
        s.push_back(tab);
    }
    return s;
}

std::string script_of(const std::vector<Step>& steps) {
    std::string k = "x";
    for (const Step& st : steps) k += st.text.empty() ? st.script_key : st.text;
    return k;
}

std::vector<std::pair<std::string, std::string>> files_in(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(dir)) files.emplace_back(e.path().filename().string(), read_file(e.path()));
    std::sort(files.begin(), files.end());
    return files;
}

// Starts prog in the pane; its exit code goes to rc, stty -a before and after it to files.
// One job for the shell, so that a suspended program suspends the whole line.
void start(TmuxSession& t, const fs::path& exe, const fs::path& side) {
    const std::string line = "stty -a > " + shell_quote((side / "before").string()) + "; " +
                             shell_quote(exe.string()) + " --frontend=terminal 2> " +
                             shell_quote((side / "err").string()) + "; echo $? > " +
                             shell_quote((side / "rc").string()) + "; stty -a > " +
                             shell_quote((side / "after").string());
    t.command("bash -c " + shell_quote(line));
}

bool ended(const fs::path& side) { return fs::exists(side / "after") && !read_file(side / "after").empty(); }

// A terminal that goes away without a hang-up signal. The programs run on a pseudo-terminal
// that is not their controlling terminal, so closing its other side sends no SIGHUP: reads
// fail instead, and the run must end as a hang-up ends it.
TEST(TerminalPrograms, AVanishedTerminalEndsTheRunAsAHangUpDoes) {
    const struct {
        const char* name;
        int exit_code;  // the form leaves through its exit procedure; the intro just ends
    } cases[] = {{"vokapp", 255}, {"vgaintro", 0}};
    for (const auto& c : cases) {
        const fs::path exe = program(c.name);
        if (!fs::exists(exe)) GTEST_SKIP() << exe.string() << " is not built yet";
        TempDir dir;
        int master = -1, slave = -1;
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(slave, STDIN_FILENO);
            ::dup2(slave, STDOUT_FILENO);
            ::close(slave);
            ::close(master);
            if (::chdir(dir.path.c_str()) != 0 || !std::freopen("err", "w", stderr)) ::_exit(126);
            ::setenv("TERM", "xterm-256color", 1);
            ::execl(exe.c_str(), c.name, "--frontend=terminal", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(slave);
        // Let it draw for a while (reading, so that its output never waits), then go away.
        char buf[65536];
        for (int i = 0; i < 150; ++i) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
        }
        ::close(master);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 1500 && done == 0; ++i) {
            done = ::waitpid(pid, &status, WNOHANG);
            if (done == 0) ::usleep(10'000);
        }
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << c.name << " still ran 15 s after its terminal went away";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << c.name << " ended by a signal";
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.name << ": " << read_file(dir.path / "err");
    }
}

TEST(TerminalVokapp, FormSessionWritesTheSameFileAsHeadless) {
    const fs::path exe = program("vokapp");
    REQUIRE_PROGRAM(exe);
    const std::vector<Step> steps = form_session();

    TempDir headless_dir, term_dir, side;
    const testsupport::RunResult headless =
        testsupport::run_headless({.exe = exe, .dir = headless_dir.path, .keys = script_of(steps)});
    ASSERT_EQ(headless.exit_code, 0) << headless.stderr_text;

    TmuxSession t(80, 25, term_dir.path);
    start(t, exe, side.path);
    ASSERT_TRUE(t.wait_for_text("Press Any Key")) << t.capture();
    t.type("x");
    ASSERT_TRUE(t.wait_for_text("Handle")) << t.capture();
    // The page: labels, the slot dots, and colours straight from the DAC once faded in.
    EXPECT_TRUE(t.wait_for([&] { return t.capture(true).find("48;2;85;85;85") != std::string::npos; }, 5000))
        << "no dark grey (bright) background";
    const std::string page = t.capture();
    EXPECT_NE(page.find("Real Name"), std::string::npos);
    EXPECT_NE(page.find("\u00B7\u00B7\u00B7\u00B7\u00B7"), std::string::npos) << "no filler dots";
    EXPECT_NE(page.find("\u2500\u2500\u2500"), std::string::npos) << "no box lines";
    // The cursor waits in the first field.
    EXPECT_TRUE(t.wait_for([&] { return t.row(t.cursor_row()).find("Handle") != std::string::npos; }, 3000));

    for (const Step& st : steps) {
        if (!st.text.empty()) t.type(st.text);
        else t.keys(st.tmux_key);
    }
    ASSERT_TRUE(t.wait_for([&] { return ended(side.path); }, 30000)) << t.capture();
    EXPECT_EQ(read_file(side.path / "rc"), "0\n");
    EXPECT_EQ(files_in(term_dir.path), files_in(headless_dir.path));
    // The end screen stays; the shell goes on at column 1 of row 16, as it would on DOS.
    EXPECT_TRUE(t.wait_for([&] { return t.row(15).rfind("$", 0) == 0; }, 3000)) << t.capture();
    EXPECT_EQ(t.cursor_row(), 15);
    EXPECT_NE(t.row(0).find_first_not_of(' '), std::string::npos) << "the end screen is gone";
    EXPECT_EQ(read_file(side.path / "before"), read_file(side.path / "after"));
}

TEST(TerminalVokapp, SigtermMidPageEndsThroughTheExitProcedure) {
    const fs::path exe = program("vokapp");
    REQUIRE_PROGRAM(exe);
    TempDir dir, side;
    TmuxSession t(80, 25, dir.path);
    start(t, exe, side.path);
    ASSERT_TRUE(t.wait_for_text("Press Any Key")) << t.capture();
    t.type("x");
    ASSERT_TRUE(t.wait_for_text("Handle")) << t.capture();
    t.type("abc");
    ASSERT_TRUE(t.wait_for_text("abc"));
    run_command("pkill -TERM -x vokapp -t " + t.pane_tty());
    ASSERT_TRUE(t.wait_for([&] { return ended(side.path); }, 10000)) << t.capture();
    EXPECT_EQ(read_file(side.path / "rc"), "255\n");  // Ctrl-Break's exit code
    EXPECT_EQ(read_file(side.path / "before"), read_file(side.path / "after"));
    EXPECT_EQ(t.capture().find("Handle"), std::string::npos) << "the exit procedure clears the screen";
}

TEST(TerminalVokapp, CtrlCIsCtrlBreakAndSuspendResumeRedraws) {
    const fs::path exe = program("vokapp");
    REQUIRE_PROGRAM(exe);
    TempDir dir, side;
    TmuxSession t(80, 25, dir.path);
    // Started as a job of the interactive shell itself, as a user starts it.
    const std::string file = shell_quote((side.path / "before").string());
    t.command("stty -a > " + file + "; clear");
    ASSERT_TRUE(t.wait_for([&] { return !read_file(side.path / "before").empty(); }));
    t.command(shell_quote(exe.string()) + " --frontend=terminal");
    ASSERT_TRUE(t.wait_for_text("Press Any Key")) << t.capture();
    t.type("x");
    ASSERT_TRUE(t.wait_for_text("Handle")) << t.capture();
    t.keys("C-z");
    ASSERT_TRUE(t.wait_for_text("Stopped")) << t.capture();
    {
        // The shell's line and prompt come below the form, which stays whole above them.
        std::vector<std::string> lines;
        std::istringstream in(t.capture());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::size_t stopped = 0, handle = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find("Stopped") != std::string::npos) stopped = i;
            if (lines[i].find("Handle") != std::string::npos && handle == lines.size()) handle = i;
        }
        EXPECT_GE(stopped, 22u) << t.capture();
        EXPECT_LT(handle, stopped) << t.capture();
    }
    t.command("stty -a > " + shell_quote((side.path / "stopped").string()) + "; clear; fg");
    ASSERT_TRUE(t.wait_for_text("Handle")) << "no redraw after fg: " << t.capture();
    EXPECT_EQ(read_file(side.path / "stopped"), read_file(side.path / "before"));
    t.keys("C-c");
    ASSERT_TRUE(t.wait_for([&] { return t.capture().find("Handle") == std::string::npos; }, 10000)) << t.capture();
    t.command("echo $? > " + shell_quote((side.path / "rc").string()) + "; stty -a > " +
              shell_quote((side.path / "after").string()));
    ASSERT_TRUE(t.wait_for([&] { return ended(side.path); }, 10000)) << t.capture();
    EXPECT_EQ(read_file(side.path / "rc"), "255\n");
    EXPECT_EQ(read_file(side.path / "before"), read_file(side.path / "after"));
}

TEST(TerminalVokapp, TooSmallTerminalGetsAMessageAndExitCode64) {
    const fs::path exe = program("vokapp");
    REQUIRE_PROGRAM(exe);
    TempDir dir, side;
    TmuxSession t(79, 24, dir.path);
    start(t, exe, side.path);
    ASSERT_TRUE(t.wait_for([&] { return ended(side.path); }, 10000)) << t.capture();
    EXPECT_EQ(read_file(side.path / "rc"), "64\n");
    const std::string err = read_file(side.path / "err");
    EXPECT_NE(err.find("80x25"), std::string::npos) << err;
    EXPECT_NE(err.find("79x24"), std::string::npos) << err;
    EXPECT_EQ(read_file(side.path / "before"), read_file(side.path / "after"));
}

TEST(TerminalVokapp, ShrinkingShowsTheNeedAndGrowingRedraws) {
    const fs::path exe = program("vokapp");
    REQUIRE_PROGRAM(exe);
    TempDir dir, side;
    TmuxSession t(80, 25, dir.path);
    start(t, exe, side.path);
    ASSERT_TRUE(t.wait_for_text("Press Any Key")) << t.capture();
    t.resize(60, 20);
    ASSERT_TRUE(t.wait_for_text("80x25")) << t.capture();
    EXPECT_EQ(t.capture().find("Press Any Key"), std::string::npos);
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_for_text("Press Any Key")) << t.capture();
    t.keys("C-c");
    EXPECT_TRUE(t.wait_for([&] { return ended(side.path); }, 10000));
}

TEST(TerminalVgaintro, PlaysInHalfBlocksAndOnlyKeypadMinusEndsIt) {
    const fs::path exe = program("vgaintro");
    REQUIRE_PROGRAM(exe);
    TempDir dir, side;
    TmuxSession t(160, 50, dir.path);
    start(t, exe, side.path);
    ASSERT_TRUE(t.wait_for_text("\u2580", 15000)) << t.capture();
    EXPECT_NE(t.capture(true).find("38;2;"), std::string::npos) << "no 24-bit colours";
    // The main block's minus is not keypad minus: the show goes on.
    t.type("-");
    t.keys("Up");
    ::usleep(500'000);
    EXPECT_FALSE(ended(side.path));
    t.keys("KP-");
    ASSERT_TRUE(t.wait_for([&] { return ended(side.path); }, 15000)) << t.capture();
    EXPECT_EQ(read_file(side.path / "rc"), "0\n");
    EXPECT_EQ(read_file(side.path / "before"), read_file(side.path / "after"));
}

fs::path source_dir() {
    const char* dir = std::getenv("VOK_SOURCE_DIR");
    return dir ? dir : VOK_SOURCE_DIR_FALLBACK;
}

void save(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Watch mode: a saved scroll text restarts the show with the new text; refused settings show
// their message over the picture and in the title while the show plays on; mended, it starts
// again. (The time from a save to the new show is a benchmark's: bench/watch_restart; the
// waits here leave room for a loaded machine and a sanitized build.)
TEST(TerminalVgaintro, WatchModeFollowsTheSavedSources) {
    const fs::path exe = program("vgaintro");
    REQUIRE_PROGRAM(exe);
    TempDir dir, side;
    fs::create_directories(dir.path / "data");
    fs::copy(source_dir() / "vgaintro/showcase", dir.path / "showcase");
    fs::copy_file(source_dir() / "vgaintro/data/font.txt", dir.path / "data/font.txt");
    const fs::path settings = dir.path / "showcase/settings.txt";
    const std::string good_settings = read_file(settings);
    TmuxSession t(160, 50, dir.path);
    t.command(shell_quote(exe.string()) + " --frontend=terminal --watch=showcase/settings.txt 2> " +
              shell_quote((side.path / "err").string()) + "; echo $? > " + shell_quote((side.path / "rc").string()));
    ASSERT_TRUE(t.wait_for_text("\u2580", 15000)) << t.capture();
    EXPECT_EQ(t.pane_title(), "vgaintro - watching showcase/settings.txt");
    t.keys("F7");
    ASSERT_TRUE(t.wait_for([&] { return t.pane_title().find("/762") != std::string::npos; }, 3000)) << t.pane_title();

    // A new scroll text: the show starts again with it (its length in the title).
    std::string text = "{push 73 105 2}";
    for (int i = 0; i < 20; ++i) text += "A NEW TEXT FOR THE SCROLLER ";
    text += "{pop}   {restart}";
    save(dir.path / "showcase/scroll.txt", text);
    const std::string length = "/" + std::to_string(4 + 20 * 28 + 1 + 3);  // push, text, pop, spaces
    EXPECT_TRUE(t.wait_for([&] { return t.pane_title().find(length) != std::string::npos; }, 3000))
        << t.pane_title() << " wanted " << length;

    // Refused settings: the message on the screen and in the title; the show plays on.
    save(settings, good_settings + "scroll_speed = 1\n");
    ASSERT_TRUE(t.wait_for([&] { return t.capture().find("scroll_speed is given twice") != std::string::npos; }, 3000))
        << t.capture();
    EXPECT_NE(t.pane_title().find("showcase/settings.txt:"), std::string::npos) << t.pane_title();
    const std::string playing = t.capture(true);
    ::usleep(300'000);
    EXPECT_NE(t.capture(true), playing) << "the show stood still";
    EXPECT_NE(t.capture().find("scroll_speed is given twice"), std::string::npos);

    // Mended: the message goes, the show starts again.
    save(settings, good_settings);
    EXPECT_TRUE(t.wait_for([&] { return t.capture().find("given twice") == std::string::npos; }, 3000)) << t.capture();
    EXPECT_TRUE(t.wait_for([&] { return t.pane_title().find("frame ") != std::string::npos; }, 3000)) << t.pane_title();
    t.keys("KP-");
    ASSERT_TRUE(t.wait_for([&] { return fs::exists(side.path / "rc"); }, 15000)) << t.capture();
    EXPECT_EQ(read_file(side.path / "rc"), "0\n") << read_file(side.path / "err");
}

// What a pane shows, from capture-pane -e: each character with its background, and with
// its foreground where it draws one (a space shows no foreground, whatever the pen had).
std::string shown(const std::string& captured) {
    std::string out, fg = "39", bg = "49";
    for (std::size_t i = 0; i < captured.size();) {
        if (captured[i] == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
            const std::size_t end = captured.find('m', i);
            if (end == std::string::npos) break;
            std::istringstream params(captured.substr(i + 2, end - i - 2));
            std::vector<std::string> p;
            for (std::string v; std::getline(params, v, ';');) p.push_back(v);
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (p[k] == "0" || p[k].empty()) {
                    fg = "39";
                    bg = "49";
                } else if ((p[k] == "38" || p[k] == "48") && k + 4 < p.size() && p[k + 1] == "2") {
                    (p[k] == "38" ? fg : bg) = p[k + 2] + ";" + p[k + 3] + ";" + p[k + 4];
                    k += 4;
                } else if (p[k] == "39" || p[k] == "49") {
                    (p[k] == "39" ? fg : bg) = p[k];
                }
            }
            i = end + 1;
            continue;
        }
        std::size_t len = 1;
        const auto b = static_cast<unsigned char>(captured[i]);
        if (b >= 0xF0) len = 4; else if (b >= 0xE0) len = 3; else if (b >= 0xC0) len = 2;
        const std::string ch = captured.substr(i, len);
        i += len;
        if (ch == "\n") {
            out += "\n";
            continue;
        }
        out += "[" + ch + (ch == " " ? "" : " " + fg) + " " + bg + "]";
    }
    return out;
}

// A companion's status lines (the intro's watch mode) through the front end itself, with a
// still picture: the screen line and the title, set and cleared.
class StatusHost {
public:
    StatusHost(TmuxSession& t, const fs::path& dir) : t_(t), control_(dir / "control") { set("", ""); }
    void start(const std::string& mode, const std::string& env = "") {
        t_.command(env + shell_quote(STATUS_HOST) + " " + mode + " " + shell_quote(control_.string()) +
                   "; echo rc=$?");
    }
    void set(const std::string& title, const std::string& screen) { write(title + "\n" + screen + "\n"); }
    void quit() { write("quit\n"); }
    // Row r of the pane with its colour sequences.
    std::string coloured_row(int r) {
        std::istringstream in(t_.capture(true));
        std::string line;
        for (int i = 0; std::getline(in, line); ++i)
            if (i == r) return line;
        return {};
    }

private:
    void write(const std::string& text) {
        const fs::path next = control_.string() + ".next";
        std::ofstream(next, std::ios::binary) << text;
        fs::rename(next, control_);  // whole or not at all
    }
    TmuxSession& t_;
    fs::path control_;
};

TEST(TerminalStatus, TheLineStandsBelowThePictureOrOverItsLastRowAndClearingRestoresIt) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    const std::string message = "settings.txt line 4: dither must be between 0 and 1";
    const struct {
        const char* mode;
        int cols, rows;
        int line_row;  // where the line goes: the terminal's last row either way
    } cases[] = {
        {"text", 100, 40, 39},      // rows to spare below the form
        {"text", 80, 25, 24},       // none: over the form's last row
        {"graphics", 100, 40, 39},  // the half-block picture fills the terminal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.cols) + "x" + std::to_string(c.rows));
        TempDir dir;
        TmuxSession t(c.cols, c.rows, dir.path);
        StatusHost host(t, dir.path);
        host.start(c.mode);
        const bool text = std::string(c.mode) == "text";
        ASSERT_TRUE(t.wait_for([&] {
            return text ? t.row(24) == "LAST ROW" : t.capture(true).find("2;0;170;0m") != std::string::npos;  // green
        })) << t.capture(true);
        ::usleep(200'000);
        const std::string picture = shown(t.capture(true));

        host.set("frame 12  scroll 3/40", message);
        ASSERT_TRUE(t.wait_for([&] { return t.row(c.line_row).rfind(" " + message, 0) == 0; })) << t.capture();
        EXPECT_NE(host.coloured_row(c.line_row).find("48;2;128;0;0"), std::string::npos) << "not in the bar's colour";
        if (text) {
            EXPECT_EQ(t.row(0), std::string(60, 'A'));
            if (c.line_row != 24) {
                EXPECT_EQ(t.row(24), "LAST ROW");
            }
        }
        EXPECT_EQ(t.pane_title(), "statushost - frame 12  scroll 3/40");

        // Only the title changes: the line stays.
        host.set("frame 13  scroll 4/40", message);
        ASSERT_TRUE(t.wait_for([&] { return t.pane_title() == "statushost - frame 13  scroll 4/40"; }));
        EXPECT_EQ(t.row(c.line_row).rfind(" " + message, 0), 0u);

        host.set("", "");
        ASSERT_TRUE(t.wait_for([&] { return shown(t.capture(true)) == picture; })) << t.capture(true);
        EXPECT_EQ(t.pane_title(), "statushost");

        // Ended while a line stands: the terminal keeps the picture alone.
        host.set("", message);
        ASSERT_TRUE(t.wait_for([&] { return t.capture().find(message) != std::string::npos; }));
        host.quit();
        ASSERT_TRUE(t.wait_for_text("rc=0")) << t.capture();
        EXPECT_EQ(t.capture().find(message), std::string::npos) << t.capture();
    }
}

TEST(TerminalStatus, LongLinesAreCutAndControlCharactersNeverReachTheTerminal) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxSession t(80, 25, dir.path);
    StatusHost host(t, dir.path);
    host.start("text");
    ASSERT_TRUE(t.wait_for([&] { return t.row(24) == "LAST ROW"; })) << t.capture();

    host.set("short", std::string(50, 'x') + std::string(50, 'y'));
    ASSERT_TRUE(t.wait_for([&] { return t.row(24).find("xxx") != std::string::npos; })) << t.capture();
    EXPECT_EQ(t.row(24), " " + std::string(50, 'x') + std::string(26, 'y') + "...");

    // An escape or a BEL in a line would end the title's sequence or start one of its own.
    host.set("a\x1b]2;evil\x07z", "b\x1b[2J\x1b[31mc\x07");
    ASSERT_TRUE(t.wait_for([&] { return t.row(24).rfind(" b?[2J?[31mc?", 0) == 0; })) << t.capture();
    EXPECT_EQ(t.pane_title(), "statushost - a?]2;evil?z");
    EXPECT_EQ(t.row(0).substr(0, 60), std::string(60, 'A')) << "the screen was cleared";
    host.quit();
    ASSERT_TRUE(t.wait_for_text("rc=0")) << t.capture();
}

TEST(TerminalStatus, ATerminalThatTakesNoTitleIsSentNone) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxSession t(80, 25, dir.path);
    const std::string before = t.pane_title();
    StatusHost host(t, dir.path);
    host.start("text", "TERM=linux ");
    ASSERT_TRUE(t.wait_for([&] { return t.row(24) == "LAST ROW"; })) << t.capture();
    host.set("frame 1", "a line");
    ASSERT_TRUE(t.wait_for([&] { return t.row(24).rfind(" a line", 0) == 0; })) << t.capture();
    EXPECT_EQ(t.pane_title(), before);
    host.quit();
    ASSERT_TRUE(t.wait_for_text("rc=0")) << t.capture();
}

} // namespace
} // namespace frontends::term::testing
