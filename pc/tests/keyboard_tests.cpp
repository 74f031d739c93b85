/*
 * Feeds scan-code bytes to the machine and reads the words they become through INT 16h, checking
 * translation, the buffer's limit, Ctrl-Break, a replaced INT 9 handler, interrupts held off,
 * queued keystrokes, the key tap, reboot and a read that waits. Each test binds its fresh machine
 * so free functions such as int16 and inp act on it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pc/machine.hpp"

namespace {

struct KeyboardTest : ::testing::Test {
    pc::Machine m;
    pc::Machine::Binding bind{m};

    void bytes(std::initializer_list<std::uint8_t> codes) {
        for (auto c : codes) m.keyboard_byte(c);
    }
    // Polls with AH=1 first so an empty buffer gives nullopt instead of waiting; only then does
    // AH=0 remove the word.
    std::optional<std::uint16_t> take() {
        pc::Regs r;
        r.ax = 0x0100;
        pc::int16(r);
        if (r.zero) return std::nullopt;
        r.ax = 0x0000;
        pc::int16(r);
        return r.ax;
    }
};

TEST_F(KeyboardTest, ScanCodesBecomeBiosWords) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> codes;
        std::uint16_t word;
    };
    // Each word has the scan code in the high byte and the character in the low one; keys with no
    // character, such as F1 and the arrows, give 0 there, and the E0-prefixed grey Up gives the
    // same word as keypad Up. The Alt entries build a decimal code from keypad digits and keep its
    // low byte: 300 is 12Ch, so 2Ch.
    const Case cases[] = {
        {"Esc", {0x01, 0x81}, 0x011B},
        {"Enter", {0x1C, 0x9C}, 0x1C0D},
        {"Tab", {0x0F, 0x8F}, 0x0F09},
        {"Shift-Tab", {0x2A, 0x0F, 0x8F, 0xAA}, 0x0F00},
        {"Backspace", {0x0E, 0x8E}, 0x0E08},
        {"grey Up", {0xE0, 0x48, 0xE0, 0xC8}, 0x4800},
        {"keypad Up", {0x48, 0xC8}, 0x4800},
        {"Left", {0xE0, 0x4B, 0xE0, 0xCB}, 0x4B00},
        {"keypad minus", {0x4A, 0xCA}, 0x4A2D},
        {"keypad plus", {0x4E, 0xCE}, 0x4E2B},
        {"main minus", {0x0C, 0x8C}, 0x0C2D},
        {"a", {0x1E, 0x9E}, 0x1E61},
        {"Shift-a", {0x2A, 0x1E, 0x9E, 0xAA}, 0x1E41},
        {"Shift-2", {0x36, 0x03, 0x83, 0xB6}, 0x0340},
        {"Ctrl-C", {0x1D, 0x2E, 0xAE, 0x9D}, 0x2E03},
        {"F1", {0x3B, 0xBB}, 0x3B00},
        {"space", {0x39, 0xB9}, 0x3920},
        // Alt held, a code's digits on the keypad, Alt let go: the code with scan code 0.
        {"Alt 130 (é)", {0x38, 0x4F, 0xCF, 0x51, 0xD1, 0x52, 0xD2, 0xB8}, 0x0082},
        {"Alt 65 by right Alt", {0xE0, 0x38, 0x4D, 0xCD, 0x4C, 0xCC, 0xE0, 0xB8}, 0x0041},
        {"Alt 300 wraps at a byte", {0x38, 0x51, 0xD1, 0x52, 0xD2, 0x52, 0xD2, 0xB8}, 0x002C},
    };
    for (const auto& c : cases) {
        for (auto b : c.codes) m.keyboard_byte(b);
        EXPECT_EQ(take(), std::optional<std::uint16_t>(c.word)) << c.name;
        EXPECT_EQ(take(), std::nullopt) << c.name << ": one word only";
    }
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeysAndDropsMore) {
    // Twenty presses of a (make 1Eh, break 9Eh); the buffer keeps the first 15 and the other five
    // are lost.
    for (int i = 0; i < 20; ++i) bytes({0x1E, 0x9E});
    EXPECT_EQ(m.bios_buffer_count(), 15);
    int n = 0;
    while (take()) ++n;
    EXPECT_EQ(n, 15);
}

std::vector<std::uint16_t> g_seen;
void break_handler() { g_seen.push_back(0xBBBB); }

TEST_F(KeyboardTest, CtrlBreakEmptiesBufferPutsZeroAndCallsInt1B) {
    g_seen.clear();
    pc::set_vector(0x1B, pc::handler_address(&break_handler));
    bytes({0x1E, 0x9E, 0x1F, 0x9F});
    // Ctrl down, the E0-prefixed 46h make and break that form Ctrl-Break, then Ctrl up.
    bytes({0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D});
    // The two keys typed before are gone; only the 0000h word remains.
    EXPECT_EQ(take(), std::optional<std::uint16_t>(0x0000));
    EXPECT_EQ(take(), std::nullopt);
    EXPECT_EQ(pc::mem(0x40, 0x71)[0] & 0x80, 0x80);
    EXPECT_EQ(g_seen, std::vector<std::uint16_t>{0xBBBB});
}

pc::FarPtr g_saved;
std::vector<std::uint8_t> g_dropped;
// A hook that passes Esc on to the BIOS and drops everything else, acknowledging it.
void esc_only_hook() {
    // Reads the scan code from port 60h; Esc (01h) is passed on by a far call to the vector saved
    // before the hook went in.
    const std::uint8_t code = pc::inp(0x60);
    if (code == 0x01) {
        pc::call_far(g_saved);
        return;
    }
    g_dropped.push_back(code);
    // Dropped codes are acknowledged here: bit 7 of port 61h is pulsed on and off, then 20h to
    // port 20h ends the interrupt.
    const std::uint8_t v = pc::inp(0x61);
    pc::outp(0x61, v | 0x80);
    pc::outp(0x61, v);
    pc::outp(0x20, 0x20);
}

TEST_F(KeyboardTest, HookCanDropCodesOrChainToTheBios) {
    g_dropped.clear();
    g_saved = pc::get_vector(9);
    pc::cli();
    pc::set_vector(9, pc::handler_address(&esc_only_hook));
    pc::sti();
    bytes({0x1E, 0x9E, 0x01, 0x81});
    // Esc's break code 81h is not 01h, so the hook drops it along with both codes of a.
    EXPECT_EQ(g_dropped, (std::vector<std::uint8_t>{0x1E, 0x9E, 0x81}));
    EXPECT_EQ(take(), std::optional<std::uint16_t>(0x011B));
    EXPECT_EQ(take(), std::nullopt);
    pc::set_vector(9, g_saved);
    EXPECT_EQ(pc::get_vector(9), (pc::FarPtr{0xE987, 0xF000}));
}

TEST_F(KeyboardTest, BytesRaisedWithInterruptsOffWaitForSti) {
    pc::cli();
    bytes({0x1E, 0x9E});
    // With interrupts off the bytes wait; sti delivers them and the key becomes one word.
    EXPECT_EQ(m.bios_buffer_count(), 0);
    pc::sti();
    EXPECT_EQ(m.bios_buffer_count(), 1);
}

TEST_F(KeyboardTest, QueuedKeysEnterOneAtATimeAsTheBufferDrains) {
    m.queue_key({{0x1E, 0x9E}});
    m.queue_key({{0x30, 0xB0}});
    // Advancing to the current instant lets the first queued key in; the second stays queued while
    // the buffer holds a word.
    m.advance_to(m.now_ns());
    EXPECT_EQ(m.bios_buffer_count(), 1);
    EXPECT_TRUE(m.key_in_flight());
    m.advance_to(m.now_ns() + 1'000'000);
    EXPECT_EQ(m.bios_buffer_count(), 1);  // the second waits for the first to be read
    EXPECT_EQ(take(), std::optional<std::uint16_t>(0x1E61));
    m.advance_to(m.now_ns());
    EXPECT_EQ(take(), std::optional<std::uint16_t>(0x3062));
    EXPECT_TRUE(m.key_queue_empty());
}

TEST_F(KeyboardTest, AKeyTapTakesItsKeysBeforeTheKeyboardSeesThem) {
    std::vector<std::uint8_t> taken;
    m.set_key_tap([&](const pc::KeyStroke& k) {
        // Returning true claims the key, so F5 never reaches the keyboard while a passes through.
        if (k.bytes.front() != 0x3F) return false;  // F5
        taken.push_back(k.bytes.front());
        return true;
    });
    m.queue_key({{0x3F, 0xBF}});
    m.queue_key({{0x1E, 0x9E}});
    m.advance_to(m.now_ns() + 1'000'000);
    EXPECT_EQ(taken, std::vector<std::uint8_t>{0x3F});
    EXPECT_EQ(take(), std::optional<std::uint16_t>(0x1E61));
    EXPECT_EQ(take(), std::nullopt);
}

TEST_F(KeyboardTest, ARebootKeepsTheClockAndDropsWaitingKeys) {
    m.advance_to(50'000'000);
    const std::uint64_t frames = m.frames();
    m.queue_key({{0x1E, 0x9E}});
    m.queue_key({{0x30, 0xB0}});
    m.advance_to(m.now_ns());
    pc::set_vector(9, {0x1234, 0x5678});
    m.reboot();
    EXPECT_EQ(m.now_ns(), 50'000'000);
    EXPECT_EQ(m.frames(), frames);
    EXPECT_TRUE(m.key_queue_empty());
    EXPECT_EQ(m.bios_buffer_count(), 0);
    EXPECT_NE(pc::get_vector(9).segment, 0x5678);  // the BIOS keyboard handler again
    EXPECT_EQ(m.video_mode(), 3);
}

TEST_F(KeyboardTest, WaitingReadLetsTimePassUntilAKeyArrives) {
    struct KeyLater : pc::Host {
        void pass_time(pc::Machine& mm, std::int64_t until) override {
            // Queues Enter once, the first time it is asked to pass time to 50 ms or later; the
            // waiting INT 16h read keeps letting time pass until then.
            if (until >= 50'000'000 && !sent) {
                sent = true;
                mm.queue_key({{0x1C, 0x9C}});
            }
        }
        void frame(pc::Machine&) override {}
        bool sent = false;
    } host;
    m.set_host(&host);
    pc::Regs r;
    pc::int16(r);
    EXPECT_EQ(r.ax, 0x1C0D);
    EXPECT_GE(m.now_ns(), 50'000'000);
    EXPECT_LT(m.now_ns(), 50'000'000 + pc::kFramePeriodNs + 1);
    m.set_host(nullptr);
}

} // namespace
