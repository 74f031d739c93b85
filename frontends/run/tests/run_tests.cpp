// Whole runs through frontends::run(), headless, with small DOS programs written here.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "frontends/run/runner.hpp"
#include "pc/machine.hpp"
#include "pc/pc.hpp"
#include "testsupport/temp_dir.hpp"

namespace frontends {
namespace {

namespace fs = std::filesystem;

// Echoes keys read through int 16h AH=00h into the top text row (attribute 07h) until Esc,
// then ends through int 21h AH=4Ch with the number of keys it echoed.
void typist() {
    // Counts the echoed keys and also places them: key n goes to byte offset 2n of the text
    // segment, because each text cell is a character byte followed by an attribute byte.
    std::uint16_t count = 0;
    for (;;) {
        pc::Regs r;
        pc::int16(r);
        // AX 011Bh is Esc as int 16h returns it (scan code 01h in AH, ASCII 1Bh in AL); Esc is
        // neither echoed nor counted.
        if (r.ax == 0x011B) break;
        // The character goes in the low byte and attribute 07h in the high byte, so the
        // little-endian word lands as "char, 07h", which is the "H\x07i\x07" the screen dumps
        // show.
        pc::pokew(pc::kTextSegment, static_cast<std::uint16_t>(count * 2), 0x0700 | r.al());
        ++count;
    }
    pc::Regs r;
    // The exit code is AL, the number of keys echoed: "Hi!{Esc}" gives 3.
    r.ax = static_cast<std::uint16_t>(0x4C00 | count);
    pc::int21(r);
}

// Mode 13h, one pixel of colour 4 at (0,0), waits for a key, returns from main.
void painter() {
    pc::Regs r;
    // AH=00h, AL=13h: int 10h sets mode 13h, 320x200 with one byte per pixel.
    r.ax = 0x0013;
    pc::int10(r);
    *pc::mem(pc::kGraphicsSegment, 0) = 4;
    pc::Regs k;
    // Waiting for a key keeps the run going until the script delivers one; returning from here
    // then gives exit code 0.
    pc::int16(k);
}

// What one run gives back: run()'s return value and everything it wrote to stderr.
struct Outcome {
    int exit_code = 0;
    std::string err;
};

// Each test gets its own temporary directory; main_calls_ counts how often a program body actually
// started, so tests can prove a run stopped before the program.
class RunTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // args is taken by value so the argv pointers built into it stay valid for the whole run()
    // call; "demo" becomes argv[0] and is also the prefix of every error line.
    Outcome run_with(std::vector<std::string> args, void (*program)() = typist) {
        ProgramSpec desc;
        desc.name = "demo";
        // The program is wrapped so main_calls_ rises only when the runner really enters the
        // program.
        desc.main = [this, program] {
            ++main_calls_;
            program();
        };
        // Empty unless a test sets prepare_ before calling run_with.
        desc.prepare = prepare_;
        args.insert(args.begin(), "demo");
        std::vector<char*> argv;
        // a.data() gives a writable char* into each string; args is not changed afterwards, so the
        // pointers do not move.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStderr();
        Outcome r;
        // argc leaves out the trailing nullptr that argv carries as C requires.
        r.exit_code = run(static_cast<int>(args.size()), argv.data(), desc);
        r.err = ::testing::internal::GetCapturedStderr();
        return r;
    }

    // A file that does not exist reads as an empty string, so a missing dump shows up as a size or
    // content mismatch rather than a crash.
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The text after "key": in a state file, up to the next ',' '}' or line end.
    static std::string json_value(const std::string& json, const std::string& key) {
        // The tag includes the quote, colon and space the dump writes, and only the first match
        // counts: in {"exit_code": 3, ...} "exit_code" gives "3".
        const std::string tag = "\"" + key + "\": ";
        const std::size_t at = json.find(tag);
        // "?" makes json_number throw from stoll and json_string fail its comparison, so a missing
        // key fails the test.
        if (at == std::string::npos) return "?";
        const std::size_t from = at + tag.size();
        return json.substr(from, json.find_first_of(",}\n", from) - from);
    }
    // A number, or -1 for null.
    static long long json_number(const std::string& json, const std::string& key) {
        const std::string v = json_value(json, key);
        // A running program's "exit_code": null reads as -1.
        return v == "null" ? -1 : std::stoll(v);
    }
    static std::string json_string(const std::string& json, const std::string& key) {
        const std::string v = json_value(json, key);
        // Only the surrounding quotes are removed; a value not starting with a quote gives "?".
        return v.size() >= 2 && v.front() == '"' ? v.substr(1, v.size() - 2) : "?";
    }
    // Every "name": in the text.
    static std::set<std::string> json_keys(const std::string& json) {
        std::set<std::string> keys;
        // Each '":' ends a key; the name runs back to the quote before it. In {"frames": 70 the
        // match sits at offset 8, the opening quote at 1, giving "frames". Nested keys count too
        // and duplicates collapse.
        for (std::size_t at = json.find("\":"); at != std::string::npos; at = json.find("\":", at + 1))
            keys.insert(json.substr(json.rfind('"', at - 1) + 1, at - json.rfind('"', at - 1) - 1));
        return keys;
    }

    testsupport::TempDir temp_;
    // Declared after temp_, so it is initialised from the directory that already exists.
    const fs::path dir_ = temp_.path;
    int main_calls_ = 0;
    std::function<void()> prepare_;
};

TEST_F(RunTest, TypesTheScriptAndWritesDumpsAfterTheExit) {
    const Outcome r = run_with({"--headless", "--keys=Hi!{Esc}", "--dump-state=" + path("s.json"),
                            "--dump-screen=" + path("screen.bin")});
    // Three keys echoed before Esc, so exit code 3; the untimed dumps are written after the
    // program ends.
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string screen = slurp(path("screen.bin"));
    // 80 columns by 25 rows, two bytes per cell.
    ASSERT_EQ(screen.size(), 4000u);
    EXPECT_EQ(screen.substr(0, 6), std::string("H\x07i\x07!\x07"));
    const std::string json = slurp(path("s.json"));
    EXPECT_EQ(json_number(json, "exit_code"), 3);
    EXPECT_EQ(json_string(json, "ended_by"), "exit");
    EXPECT_EQ(json_number(json, "video_mode"), 3);
}

TEST_F(RunTest, TheRunStartsAtThePromptWithTheCommandTyped) {
    // The "@0" suffix takes the dump at virtual time 0 and is not part of the file name.
    const Outcome r = run_with({"--headless", "--keys={wait:100}{Esc}", "--dump-screen=" + path("start.bin@0")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string screen = slurp(path("start.bin"));
    ASSERT_EQ(screen.size(), 4000u);
    std::string top_row, attributes;
    for (int col = 0; col < 80; ++col) {
        top_row += screen[static_cast<std::size_t>(col) * 2];
        attributes += screen[static_cast<std::size_t>(col) * 2 + 1];
    }
    // "C:\VOK>demo" fills 11 columns; the rest of the row is spaces.
    EXPECT_EQ(top_row, "C:\\VOK>demo" + std::string(80 - 11, ' '));
    EXPECT_EQ(attributes, std::string(80, '\x07'));
    // From offset 160 (row 1) on, only character bytes are checked, and all must be blank.
    for (std::size_t at = 160; at < screen.size(); at += 2) ASSERT_EQ(screen[at], ' ') << "cell " << at / 2;
}

TEST_F(RunTest, StateHasExactlyTheDocumentedKeys) {
    const Outcome r = run_with({"--headless", "--keys={Esc}", "--dump-state=" + path("s.json")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string json = slurp(path("s.json"));
    // Nested names such as "col" and "start_address" are listed because json_keys finds keys at
    // every depth.
    EXPECT_EQ(json_keys(json), (std::set<std::string>{"exit_code", "ended_by", "virtual_ms", "frames",
                                           "video_mode", "cursor", "col", "row", "shape",
                                           "hidden", "blink", "dac", "crtc", "start_address",
                                           "line_compare"}));
    // At the DOS prompt after a mode 3 set: cursor 0607h at the start of the row below the
    // command line, blinking on, EGA colour 1 in entry 1.
    EXPECT_NE(json.find("\"cursor\": {\"col\": 1, \"row\": 2, \"shape\": 1543, \"hidden\": false}"),
              std::string::npos) << json;
    // Coordinates here are 1-based (0-based column 0, row 1 reads as 1, 2), and 1543 is 0607h.
    EXPECT_NE(json.find("\"blink\": true"), std::string::npos);
    // 1023 is the largest ten-bit line compare value.
    EXPECT_NE(json.find("\"crtc\": {\"start_address\": 0, \"line_compare\": 1023}"), std::string::npos);
    EXPECT_NE(json.find("\"dac\": [\n    [0,0,0], [0,0,42],"), std::string::npos) << json;
    const std::size_t dac = json.find("\"dac\"");
    // The text ends just before the ']' of the last entry, so it holds the list's '[' plus one '['
    // per entry.
    const std::string dac_text = json.substr(dac, json.find(']', json.find("]\n  ]", dac)) - dac);
    EXPECT_EQ(std::count(dac_text.begin(), dac_text.end(), '['), 257);  // the list and 256 entries
    EXPECT_EQ(json.front(), '{');
    // The document closes with a brace and one trailing newline.
    EXPECT_EQ(json.substr(json.size() - 2), "}\n");
}

TEST_F(RunTest, StateAndScreenFollowTheHardware) {
    const Outcome r = run_with({"--headless", "--dump-state=" + path("s.json"),
                                "--dump-screen=" + path("s.bin")}, [] {
        pc::Regs r;
        r.ax = 0x0200;  // cursor to row 24, column 79 (0-based)
        r.dx = 0x184F;
        pc::int10(r);
        r.ax = 0x0100;  // cursor shape 0D0Eh in the BIOS; hidden through CRTC 0Ah bit 5
        r.cx = 0x0D0E;
        pc::int10(r);
        // outpw sends the CRTC index in the low byte and the data in the high byte: register 0Ah
        // gets 20h.
        pc::outpw(0x3D4, 0x200A);
        r.ax = 0x1003;  // blinking off
        r.bx = 0x0000;
        pc::int10(r);
        pc::outp(0x3C8, 7);  // DAC entry 7 := 1, 2, 63
        pc::outp(0x3C9, 1);
        pc::outp(0x3C9, 2);
        pc::outp(0x3C9, 63);
        pc::outpw(0x3D4, 0x000C);  // start address 80: the page begins at text row 1
        // Register 0Ch gets 00h and 0Dh gets 50h: start address 80 words, exactly one 80-cell text
        // row.
        pc::outpw(0x3D4, 0x500D);
        pc::outpw(0x3D4, 0x6418);  // line compare 100
        // Line compare bit 8 sits in register 07h bit 4 and bit 9 in register 09h bit 6; writing
        // both registers as 0 leaves the value at 64h = 100.
        pc::outpw(0x3D4, 0x0007);
        pc::outpw(0x3D4, 0x0009);
        pc::pokew(pc::kTextSegment, 160, 0x1E41);  // 'A' at the start of text row 1
    });
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string json = slurp(path("s.json"));
    // BIOS row 24, column 79 read 1-based as 80, 25; 3342 is 0D0Eh.
    EXPECT_NE(json.find("\"cursor\": {\"col\": 80, \"row\": 25, \"shape\": 3342, \"hidden\": true}"),
              std::string::npos) << json;
    EXPECT_NE(json.find("\"blink\": false"), std::string::npos);
    EXPECT_NE(json.find("[42,42,0], [1,2,63],"), std::string::npos) << json;  // entries 6 and 7
    EXPECT_NE(json.find("\"crtc\": {\"start_address\": 80, \"line_compare\": 100}"), std::string::npos);
    EXPECT_EQ(json_number(json, "virtual_ms"), 0);  // nothing here waits
    // The dump starts at the start address, so row 1's blue-on-yellow 'A' comes first, followed by
    // a blank cell with attribute 07h.
    EXPECT_EQ(slurp(path("s.bin")).substr(0, 4), std::string("A\x1E \x07"));
}

TEST_F(RunTest, MaxMsEndsTheRunWith124AndDumpsOnTheSpot) {
    const Outcome r = run_with({"--headless", "--max-ms=1000", "--dump-state=" + path("s.json"),
                            "--dump-screen=" + path("screen.bin")});
    EXPECT_EQ(r.exit_code, kExitMaxMs);
    // The message names the option that ended the run.
    EXPECT_NE(r.err.find("--max-ms=1000"), std::string::npos) << r.err;
    const std::string json = slurp(path("s.json"));
    EXPECT_EQ(json_string(json, "ended_by"), "max-ms");
    EXPECT_EQ(json_number(json, "exit_code"), 124);
    EXPECT_EQ(json_number(json, "virtual_ms"), 1000);
    // 1000 ms at 70.086 Hz is 70.086 retraces, so 70 whole frames.
    EXPECT_EQ(json_number(json, "frames"), 70);  // 1000 ms at 70.086 Hz
    EXPECT_EQ(slurp(path("screen.bin")).size(), 4000u);
}

TEST_F(RunTest, TimedDumpsAndPausesKeepVirtualTime) {
    const Outcome r = run_with({"--headless", "--keys=a{wait:500}b{wait:500}{Esc}",
                            "--dump-state=" + path("early.json@300"),
                            "--dump-screen=" + path("early.bin@300"),
                            "--dump-screen=" + path("late.bin@700"),
                            "--dump-state=" + path("end.json")});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    const std::string early = slurp(path("early.json"));
    EXPECT_EQ(json_number(early, "virtual_ms"), 300);
    EXPECT_EQ(json_number(early, "exit_code"), -1);  // null: still running
    EXPECT_EQ(json_string(early, "ended_by"), "running");
    // At 300 ms only 'a' has arrived: it covers the prompt's 'C' and the ':' after it is still
    // visible.
    EXPECT_EQ(slurp(path("early.bin")).substr(0, 4), std::string("a\x07:\x07"));  // over the prompt
    EXPECT_EQ(slurp(path("late.bin")).substr(0, 4), std::string("a\x07" "b\x07"));
    // Each pause counts from when the key before it has been taken (the first retrace).
    const long long end_ms = json_number(slurp(path("end.json")), "virtual_ms");
    EXPECT_GE(end_ms, 1000);
    // The two pauses add 1000 ms; a, b and Esc can each wait up to one retrace (about 14.3 ms,
    // rounded up to 15).
    EXPECT_LE(end_ms, 1000 + 3 * 15);
}

TEST_F(RunTest, UnreachedTimedDumpIsReported) {
    const Outcome r = run_with({"--headless", "--keys={Esc}", "--dump-state=" + path("never.json@5000")});
    // The run ends almost at once, so the 5000 ms dump is never reached; that is reported but
    // leaves the exit code at 0.
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(fs::exists(path("never.json")));
    EXPECT_NE(r.err.find("never.json not written"), std::string::npos) << r.err;
}

TEST_F(RunTest, NextKeyWaitsUntilThePreviousLeftTheBuffer) {
    // The program sleeps a second before reading: only the first key may be in the buffer.
    static int buffered = -1;
    const Outcome r = run_with({"--headless", "--keys=xyz{Esc}", "--dump-screen=" + path("s.bin")}, [] {
        // One virtual second passes before any read; the script must not push y while x is still
        // buffered.
        pc::burn_us(1'000'000);
        buffered = pc::machine().bios_buffer_count();
        typist();
    });
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(buffered, 1);
    // Once the program reads, y and z follow and all three are echoed.
    EXPECT_EQ(slurp(path("s.bin")).substr(0, 6), std::string("x\x07y\x07z\x07"));
}

// A program with its own keyboard handler that keeps the scan codes and never chains to
// the BIOS: nothing enters the buffer, and the script must still move on key by key.
std::vector<std::uint8_t> g_seen;
// Stands in for vector 9: it takes the scan code from port 60h and sends EOI 20h to the interrupt
// controller on port 20h, so later keyboard interrupts can be delivered.
void swallow_keys() {
    g_seen.push_back(pc::inp(0x60));
    pc::outp(0x20, 0x20);
}

TEST_F(RunTest, KeysThatNeverReachTheBufferDoNotHoldUpTheScript) {
    g_seen.clear();
    const Outcome r = run_with({"--headless", "--keys=a{Up}{wait:100}{KP-}"}, [] {
        pc::set_vector(9, pc::handler_address(&swallow_keys));
        while (pc::now_us() < 2'000'000) pc::burn_us(1000);
        pc::Regs r;
        // The exit code is the BIOS buffer count, which must be 0 because the handler never passes
        // keys on.
        r.ax = static_cast<std::uint16_t>(0x4C00 | pc::machine().bios_buffer_count());
        pc::int21(r);
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Make then break codes, break being make | 80h: 'a' is 1Eh/9Eh, Up is E0h 48h/E0h C8h, keypad
    // minus is 4Ah/CAh.
    EXPECT_EQ(g_seen, (std::vector<std::uint8_t>{0x1E, 0x9E, 0xE0, 0x48, 0xE0, 0xC8, 0x4A, 0xCA}));
}

TEST_F(RunTest, Mode13hDumpAndScreenshot) {
    const Outcome r = run_with({"--headless", "--keys=q", "--dump-screen=" + path("s.bin"),
                            "--screenshot=" + path("s.png"), "--dump-state=" + path("s.json")},
                           painter);
    EXPECT_EQ(r.exit_code, 0) << r.err;  // main returned
    const std::string screen = slurp(path("s.bin"));
    // 320 by 200 pixels, one byte each.
    ASSERT_EQ(screen.size(), 64000u);
    EXPECT_EQ(screen[0], 4);
    // Video mode 19 is 13h.
    EXPECT_EQ(json_number(slurp(path("s.json")), "video_mode"), 19);

    png_image png;
    // The simplified libpng API is used here with the struct zeroed and only the version set
    // before reading.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path("s.png").c_str())) << png.message;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) << png.message;
    EXPECT_EQ(png.width, 320u);
    // Width stays 320 while each of the 200 lines is shown twice, giving 400 rows.
    EXPECT_EQ(png.height, 400u);
    // Colour 4 of the default palette is dark red (42,0,0 -> 170,0,0) on both scan lines.
    EXPECT_EQ(std::vector<int>(rgb.begin(), rgb.begin() + 3), (std::vector<int>{170, 0, 0}));
    // Offset 960 = 320 pixels x 3 bytes: the first pixel of the second row, the doubled copy of
    // pixel (0,0).
    EXPECT_EQ(std::vector<int>(rgb.begin() + 960, rgb.begin() + 963), (std::vector<int>{170, 0, 0}));
    // Pixel (1,0) was never written and shows colour 0, black.
    EXPECT_EQ(std::vector<int>(rgb.begin() + 3, rgb.begin() + 6), (std::vector<int>{0, 0, 0}));
}

// Two runs with the same arguments must write byte-identical files, the timed screenshot at 100 ms
// included.
TEST_F(RunTest, SameRunSameBytes) {
    const std::vector<std::string> args = {"--headless", "--keys=ab{wait:123}c{Esc}",
                                           "--screenshot=" + path("s.png@100"),
                                           "--dump-state=" + path("s.json")};
    ASSERT_EQ(run_with(args).exit_code, 3);
    const std::string png1 = slurp(path("s.png")), json1 = slurp(path("s.json"));
    ASSERT_EQ(run_with(args).exit_code, 3);
    EXPECT_EQ(slurp(path("s.png")), png1);
    EXPECT_EQ(slurp(path("s.json")), json1);
    // Rules out the comparisons passing only because both files are empty.
    EXPECT_GT(png1.size(), 100u);
}

TEST_F(RunTest, BadCommandLinesRunNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--bogus"},
        {"--headless", "--keys=ab{Enter"},
        {"--headless", "--max-ms=soon"},
        {"--headless", "--dump-state=" + path("no/such/dir/s.json")},
        {"--headless", "--screenshot=" + dir_.string()},
        {"--frontend=vga"},
        {"extra"},
    };
    for (const auto& args : cases) {
        // Each failure is labelled with the case's last argument.
        SCOPED_TRACE(args.back());
        const Outcome r = run_with(args);
        EXPECT_EQ(r.exit_code, kExitUsage);
        // A refused command line gives exactly one line of error, starting with the program name.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("demo: ", 0), 0u) << r.err;
    }
    // No case reached the program's main.
    EXPECT_EQ(main_calls_, 0);
    const Outcome script = run_with({"--headless", "--keys=ab{Enter"});
    // The unclosed '{' is the third character of "ab{Enter", counted from 1.
    EXPECT_NE(script.err.find("at character 3"), std::string::npos) << script.err;
}

TEST_F(RunTest, StartupErrorStopsBeforeTheProgram) {
    // The code and message come from the StartupError; the runner prefixes the name and appends a
    // newline.
    prepare_ = [] { throw StartupError{66, "picture.bin: 12 bytes, 64784 expected"}; };
    const Outcome r = run_with({"--headless"});
    EXPECT_EQ(r.exit_code, 66);
    EXPECT_EQ(r.err, "demo: picture.bin: 12 bytes, 64784 expected\n");
    EXPECT_EQ(main_calls_, 0);
}

TEST_F(RunTest, HelpPrintsUsageAndRunsNothing) {
    ::testing::internal::CaptureStdout();
    const Outcome r = run_with({"--help"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(out.find("--dump-state=PATH[@MS]"), std::string::npos);
    EXPECT_EQ(main_calls_, 0);
}

} // namespace
} // namespace frontends
