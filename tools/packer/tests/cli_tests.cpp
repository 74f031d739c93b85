// The packer as a command: exit 0 done, 1 with one line "packer: ..." for a source or image
// that cannot be read or breaks a limit, 64 for usage.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/files.hpp"
#include "tools/packer/pack.hpp"
#include "tools/packer/tests/source_fixture.hpp"

namespace packer {
namespace {

namespace fs = std::filesystem;
using testing::SourceDir;

fs::path packer_tool() {
    const char* dir = std::getenv("VOK_BUILD_DIR");
    return fs::path(dir ? dir : VOK_BUILD_DIR_FALLBACK) / "tools/packer/packer";
}

struct Outcome {
    int status;
    std::string out, err;
};

// Runs `prefix packer args` in sh; prefix may set limits ("ulimit -v ...;").
Outcome run(const SourceDir& dir, const std::string& args, const std::string& prefix = "") {
    const std::string command = "cd '" + dir.path("").string() + "' && " + prefix + " exec '" + packer_tool().string() + "' " +
                                args + " >stdout.txt 2>stderr.txt";
    const int status = std::system(("timeout 60 sh -c \"" + command + "\"").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::read_file(dir.path("stdout.txt")), testsupport::read_file(dir.path("stderr.txt"))};
}

TEST(PackerCommand, ExitStatusAndOneLine) {
    SourceDir dir;
    EXPECT_EQ(run(dir, "pack settings.txt out").status, 0);
    EXPECT_EQ(run(dir, "check out").out, "out: keeps every limit\n");

    Outcome r = run(dir, "");
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err.rfind("usage: packer pack", 0), 0u);
    for (const char* help : {"--help", "-h"}) {
        r = run(dir, help);
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_EQ(r.out.rfind("usage: packer pack", 0), 0u) << help;
        EXPECT_NE(r.out.find("65  a source or an image breaks a limit"), std::string::npos) << r.out;
    }
    // An image whose file is missing: 66, as vgaintro --image.
    r = run(dir, "check nowhere");
    EXPECT_EQ(r.status, 66);
    // A bad option is usage, before anything is written.
    r = run(dir, "pack settings.txt out2 --cxx=x.cpp");
    EXPECT_EQ(r.status, 64);
    EXPECT_FALSE(fs::exists(dir.path("out2")));

    dir.write("scroll.txt", "AB{char 250}{restart}");
    r = run(dir, "pack settings.txt out3");
    EXPECT_EQ(r.status, 65);  // as vgaintro --image refuses a bad image
    EXPECT_EQ(r.err, std::string("packer: scroll.txt") +
                         ":1:3: '{char 250}' is code 250, the control code {push}; it cannot stand as a character\n");
}

// What packs but shows flaws on the screen is packed, with one warning line for each flaw.
TEST(PackerCommand, WarnsOfGlyphColumnsThatAreNotTheGlyphsOwnButPacks) {
    struct Case {
        const char* what;
        const char* key;
        const char* value;
        const char* text;
        std::string err;
    };
    const Case cases[] = {
        {"glyphs as wide as their cells", "glyph_width", "8", "AB ab{restart}", ""},
        {"one column of the neighbour", "glyph_width", "9", "AB ab{restart}",
         "packer: font.txt: glyph_width = 9 makes glyph A show column 8 from the drawing of glyph B (and 1 more glyph "
         "shows columns of a neighbour); lay the glyphs out at least glyph_width apart (cell)\n"},
        {"two columns", "glyph_width", "10", "AB ab{restart}",
         "packer: font.txt: glyph_width = 10 makes glyph A show columns 8 to 9 from the drawing of glyph B (and 1 more "
         "glyph shows columns of a neighbour); lay the glyphs out at least glyph_width apart (cell)\n"},
        {"a start speed that leaves a column", "scroll_speed", "3", "AB ab{restart}",
         "packer: scroll.txt: at scroll speed 3 glyphs stand 9 pixels apart but glyph_width = 8 fills 8: 1 column "
         "between glyphs shows pixels of the scroller's next row (a speed that divides 7 or 8 leaves none)\n"},
        {"a speed the text reaches", "scroll_speed", "2", "AB{faster}{push 1 3 0}A{slower}{pop}{restart}",
         "packer: scroll.txt: at scroll speed 3 glyphs stand 9 pixels apart but glyph_width = 8 fills 8: 1 column "
         "between glyphs shows pixels of the scroller's next row (a speed that divides 7 or 8 leaves none)\n"},
        {"a speed passed between two codes", "scroll_speed", "2", "A{faster}{faster}B{slower}{slower}{restart}", ""},
        {"a stand-still", "scroll_speed", "1", "A{slower}   {faster}B{restart}", ""},
    };
    for (const Case& c : cases) {
        SourceDir dir;
        dir.set(c.key, c.value);
        dir.write("scroll.txt", c.text);
        const Outcome r = run(dir, "pack settings.txt out");
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_TRUE(fs::exists(dir.path("out/introdata.bin"))) << c.what;
    }
}

// The sources in the tree pack without a warning.
TEST(PackerCommand, ShippedAndShowcaseSourcesPackWithoutWarnings) {
    for (const char* settings : {"vgaintro/data/settings.txt", "vgaintro/showcase/settings.txt"}) {
        std::vector<std::string> warnings;
        pack((testing::source_dir() / settings).string(), &warnings);
        EXPECT_TRUE(warnings.empty()) << settings << ": " << (warnings.empty() ? "" : warnings.front());
    }
}

// A source that never ends, read in a process that may not take 1 GB: refused unread.
// (AddressSanitizer reserves more address space than that: no limit then.)
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kMemoryLimit = "";
#else
constexpr const char* kMemoryLimit = "ulimit -v 1000000;";
#endif
TEST(PackerCommand, EndlessSourceIsRefusedUnread) {
    SourceDir dir;
    dir.set("text", "/dev/zero");
    const Outcome r = run(dir, "pack settings.txt out", kMemoryLimit);
    EXPECT_EQ(r.status, 66);  // cannot be read
    EXPECT_EQ(r.err, "packer: /dev/zero: is a character device, not a file\n");
}

// --cpp: a write that fails keeps the file that stood there.
TEST(PackerCommand, FailedCppWriteKeepsTheOldFile) {
    SourceDir dir;
    dir.write("builtin.cpp", "OLD");
    // 200 blocks of 512 bytes: room for the blocks (64,784 bytes at most), not the source.
    const Outcome r = run(dir, "pack settings.txt out --cpp=builtin.cpp", "trap '' XFSZ; ulimit -f 200;");
    EXPECT_EQ(r.status, 73);  // cannot be written
    EXPECT_EQ(r.err, "packer: builtin.cpp: File too large\n");
    EXPECT_TRUE(testsupport::read_file(dir.path("builtin.cpp")) == "OLD");  // no dump of a partial file
    EXPECT_EQ(fs::file_size(dir.path("out/picture.bin")), 64'784u);
}

TEST(PackerCommand, CheckAndUnpackSayWhatComesBackAtStartValues) {
    SourceDir dir;
    ASSERT_EQ(run(dir, "pack settings.txt out").status, 0);
    std::string intro = testsupport::read_file(dir.path("out/introdata.bin"));
    intro[20'912] = 1;  // Filler
    dir.write("out/introdata.bin", intro);
    const std::string note =
        "out: unpacked sources give these fields their start values (working storage, unread bytes): Filler\n";
    EXPECT_EQ(run(dir, "check out").out, "out: keeps every limit\n" + note);
    const Outcome r = run(dir, "unpack out src");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, note);
    EXPECT_EQ(run(dir, "pack src/settings.txt again").status, 0);
    EXPECT_EQ(testsupport::read_file(dir.path("again/font.bin")), testsupport::read_file(dir.path("out/font.bin")));
}

} // namespace
} // namespace packer
