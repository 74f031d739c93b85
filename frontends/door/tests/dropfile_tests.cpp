/*
 * Checks parse_door32 and read_door32 on DOOR32.SYS text built by door32(), which writes eleven
 * default values with chosen lines replaced, a chosen line end and a chosen number of lines.
 * Accepted files are checked field by field; refused ones must throw a DropFileError whose message
 * names the line and quotes its bytes in printable ASCII only. Read failures and parse failures of
 * a file on disk must name its path.
 */
#include "frontends/door/dropfile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testsupport/temp_dir.hpp"

namespace frontends::door {
namespace {

// Eleven lines as board software writes them, with fields to replace by line number.
std::string door32(std::initializer_list<std::pair<int, std::string>> replace = {}, const char* eol = "\r\n",
                   int lines = 11) {
    std::string values[11] = {"2", "5", "38400", "Copper Harbour BBS 2.1", "17", "Ann Smith",
                              "night owl", "30", "42", "1", "3"};
    // Line numbers are 1-based: {9, "0\t"} replaces values[8].
    for (const auto& [n, v] : replace) values[n - 1] = v;
    std::string s;
    // Fewer than eleven lines drops them from the end, and the last line kept still ends with eol.
    for (int i = 0; i < lines; ++i) s += values[i] + eol;
    return s;
}

TEST(DropFile, ReadsWhatTheDoorNeeds) {
    struct Case {
        const char* what;
        std::string text;
        CommType comm;
        int handle, minutes, emulation;
    } cases[] = {
        {"telnet, CR LF", door32(), CommType::Telnet, 5, 42, 1},
        {"LF line ends", door32({}, "\n"), CommType::Telnet, 5, 42, 1},
        {"local, RIP, no node line", door32({{1, "0"}, {2, "0"}, {10, "3"}}, "\r\n", 10), CommType::Local, 0, 42, 3},
        {"no line end after the last line", door32().substr(0, door32().size() - 2), CommType::Telnet, 5, 42, 1},
        {"blanks around numbers, anything in the names", door32({{2, " 7 "}, {6, "\xe9t\xe9 9;:"}, {9, "0\t"}}),
         CommType::Telnet, 7, 0, 1},
        {"serial (refused later, not here)", door32({{1, "1"}}), CommType::Serial, 5, 42, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only four fields are checked; blanks and tabs around numbers are accepted, so " 7 " is
        // handle 7 and "0\t" is 0 minutes, while names may hold any bytes.
        const DropFile d = parse_door32(c.text);
        EXPECT_EQ(d.comm, c.comm);
        EXPECT_EQ(d.handle, c.handle);
        EXPECT_EQ(d.minutes_left, c.minutes);
        EXPECT_EQ(d.emulation, c.emulation);
    }
}

TEST(DropFile, MalformedFilesAreRefusedWithTheLineNamed) {
    struct Case {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"empty", "", "has 0 lines"},
        {"too short", door32({}, "\r\n", 9), "has 9 lines"},
        {"comm type 3", door32({{1, "3"}}), "line 1 (communication type) is '3'"},
        {"comm type empty", door32({{1, ""}}), "line 1 (communication type) is ''"},
        {"handle not a number", door32({{2, "sock"}}), "line 2 (handle) is 'sock'"},
        {"negative handle", door32({{2, "-1"}}), "line 2 (handle)"},
        {"time left with a unit", door32({{9, "42 min"}}), "line 9 (time left in minutes) is '42 min'"},
        {"time left overflows", door32({{9, "99999999999"}}), "line 9"},
        {"emulation 5", door32({{10, "5"}}), "line 10 (emulation) is '5'"},
        {"a binary file", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'), "lines"},
        // The message reaches the sysop's terminal: what it quotes of the file cannot act on it.
        {"control characters quoted", door32({{9, "4\x1b[2J\r2"}}), "line 9 (time left in minutes) is '4\\x1B[2J\\x0D2'"},
        {"bytes above 7Fh quoted", door32({{2, std::string("\xff\x9b" "1\0", 4)}}), "line 2 (handle) is '\\xFF\\x9B1\\x00'"},
    };
    // Each case must throw; getting past parse_door32 counts as a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parse_door32(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const DropFileError& e) {
            EXPECT_NE(e.message.find(c.said), std::string::npos) << e.message;
            // Every character of the message must be printable ASCII, so ESC, CR, NUL and bytes
            // above 7Eh show as \x with two uppercase hex digits.
            for (const char ch : e.message) EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << e.message;
        }
    }
}

TEST(DropFile, FilesThatCannotBeReadNameThePath) {
    testsupport::TempDir dir;
    const std::string missing = (dir / "DOOR32.SYS").string();
    // A missing file and a directory must both fail to read, with the path named.
    for (const std::string& path : {missing, dir.path.string()}) {
        try {
            read_door32(path);
            ADD_FAILURE() << path << " accepted";
        } catch (const DropFileError& e) {
            EXPECT_NE(e.message.find("cannot read the drop file " + path), std::string::npos) << e.message;
        }
    }
    // A file that reads but holds "x" as the emulation must fail to parse.
    std::ofstream(missing) << door32({{10, "x"}});
    try {
        read_door32(missing);
        ADD_FAILURE() << "accepted";
    } catch (const DropFileError& e) {
        // rfind at position 0 is a prefix test: the message starts with the path and the line.
        EXPECT_EQ(e.message.rfind("the drop file " + missing + " line 10", 0), 0u) << e.message;
    }
}

} // namespace
} // namespace frontends::door
