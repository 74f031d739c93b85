// Start-up, the keyboard hook, the frame loop and the shutdown, through whole runs.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "vgaintro/tests/test_image.hpp"

namespace vgaintro::test {
namespace {

// Each stroke is the make code followed by the break code. Up is an extended key, so each of its
// codes is preceded by E0h.
const pc::KeyStroke kEsc{{0x01, 0x81}}, kKeypadMinus{{0x4A, 0xCA}}, kKeypadPlus{{0x4E, 0xCE}};
const pc::KeyStroke kLetterA{{0x1E, 0x9E}}, kDigit1{{0x02, 0x82}}, kF1{{0x3B, 0xBB}}, kUp{{0xE0, 0x48, 0xE0, 0xC8}};

// Types keys at chosen frames and stops a run that does not end.
struct KeyHost : pc::Host {
    // Must be sorted by frame, because the loop below stops at the first key whose frame has not
    // come.
    std::vector<std::pair<std::uint64_t, pc::KeyStroke>> keys;  // (frame, key), in order
    std::size_t next = 0;
    // Called while the run waits. It queues every key whose frame has been reached and throws
    // after 20,000 frames, so a show that never ends fails the test instead of hanging.
    void pass_time(pc::Machine& m, std::int64_t) override {
        while (next < keys.size() && m.frames() >= keys[next].first) m.queue_key(keys[next++].second);
        if (m.frames() > 20'000) throw std::runtime_error("the show did not end");
    }
    void frame(pc::Machine&) override {}
};

struct Outcome {
    int exit_code = -1;
    std::uint64_t frames = 0;
};

// RunIntro ends by throwing pc::Terminated, which carries the exit code; if it returns instead,
// exit_code stays -1. The host is detached afterwards so the machine holds no pointer to the
// caller's host once that host goes out of scope.
Outcome RunWhole(Rig& rig, KeyHost* host = nullptr) {
    rig.machine.set_host(host);
    Outcome r;
    try {
        RunIntro();
    } catch (const pc::Terminated& t) {
        r.exit_code = t.exit_code;
    }
    rig.machine.set_host(nullptr);
    r.frames = rig.machine.frames();
    return r;
}

// Takes the next word out of the BIOS keyboard buffer; 0 when it is empty.
std::uint16_t TakeBufferWord() {
    // AH=01h only looks at the buffer and sets the zero flag when it is empty. That way AH=00h,
    // which takes the word, is called only when a word is there.
    pc::Regs r;
    r.ax = 0x0100;
    pc::int16(r);
    if (r.zero) return 0;
    r.ax = 0x0000;
    pc::int16(r);
    return r.ax;
}

TEST(KeyboardHook, PassesOnlyTheMakeCodesOfEscAndTheKeypadSigns) {
    struct Case {
        std::uint8_t code;
        std::uint16_t word;  // 0: dropped
    };
    // Only the make codes of Esc, keypad minus and keypad plus reach the buffer, each as scan code
    // high and ASCII low. Letters, digit, F1, shift, control, alt, the E0h prefix, Up, break codes
    // and the lock keys are all dropped.
    const Case cases[] = {{0x01, 0x011B}, {0x4A, 0x4A2D}, {0x4E, 0x4E2B}, {0x1E, 0}, {0x02, 0}, {0x3B, 0},
                          {0x2A, 0},      {0x1D, 0},      {0x38, 0},      {0xE0, 0}, {0x48, 0}, {0x81, 0},
                          {0xCA, 0},      {0x9E, 0},      {0x45, 0},      {0x3A, 0}};
    for (const Case& c : cases) {
        Rig rig(MakeImage());
        // The shift and lock flags are read before the hook goes in, so a dropped code that still
        // changed them would show.
        const std::uint8_t shift_flags = *pc::mem(0x40, 0x17);
        InstallKeyboardHook();
        rig.machine.keyboard_byte(c.code);
        EXPECT_EQ(TakeBufferWord(), c.word) << std::hex << int(c.code);
        EXPECT_EQ(*pc::mem(0x40, 0x17), shift_flags) << std::hex << int(c.code);  // shift and lock states
        // Bit 7 of port 61h must be clear after each code the hook handles.
        EXPECT_EQ(pc::inp(0x61) & 0x80, 0) << std::hex << int(c.code);
        // The hook is removed on each pass, and each pass also starts from a freshly reset Rig.
        RemoveKeyboardHook();
    }
}

TEST(Show, OtherKeysAreSwallowedAndEscEndsTheShowWithVector9Restored) {
    for (const pc::KeyStroke& end_key : {kEsc, kKeypadMinus, kKeypadPlus}) {
        Rig rig(MakeImage());
        const pc::FarPtr bios_vector = pc::get_vector(9);
        KeyHost host;
        // Letter, digit, F1 and Up come at frames 10 to 13 and must not end the show. The end key
        // at frame 40 must end it within five frames.
        host.keys = {{10, kLetterA}, {11, kDigit1}, {12, kF1}, {13, kUp}, {40, end_key}};
        const Outcome run = RunWhole(rig, &host);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_GE(run.frames, 40u);
        EXPECT_LE(run.frames, 45u);
        EXPECT_EQ(pc::get_vector(9), bios_vector);
        EXPECT_EQ(SavedKeyboardVector(), bios_vector);
        // An empty BIOS buffer shows that the swallowed keys never got there and that the end key
        // was taken out.
        EXPECT_EQ(rig.machine.bios_buffer_count(), 0);
        EXPECT_EQ(rig.machine.video_mode(), 3);
    }
}

TEST(Show, AKeyWaitingAtStartEndsTheShowAfterOneFullFrameAndASecondKeyIsLeft) {
    Rig rig(MakeImage());
    // Esc and keypad plus, each with make and break, are typed before the show starts, so both
    // wait in the buffer.
    rig.machine.keyboard_byte(0x01);
    rig.machine.keyboard_byte(0x81);
    rig.machine.keyboard_byte(0x4E);
    rig.machine.keyboard_byte(0xCE);
    const Outcome run = RunWhole(rig);
    EXPECT_EQ(run.exit_code, 0);
    auto d = rig.data();
    EXPECT_EQ(d.get(I::TextIndex), 0);   // one ScrollStep took the first character
    EXPECT_EQ(d.get(I::ShiftCount), 3);  // and shifted once
    // Only the first key was taken: the show looked for a key once, after one whole frame, and
    // left keypad plus behind.
    EXPECT_EQ(rig.machine.bios_buffer_count(), 1);
    EXPECT_EQ(TakeBufferWord(), 0x4E2B);
}

TEST(Show, EndScreenCopyAndTheCursorOnRow24) {
    for (const std::uint16_t length : {0, 1, 2, 3999, 4000}) {
        auto im = MakeImage();
        L::Ref(im.intro.data()).set(I::EndScreenLength, length);
        Rig rig(im);
        rig.machine.keyboard_byte(0x01);
        const Outcome run = RunWhole(rig);
        EXPECT_EQ(run.exit_code, 0);
        const std::uint8_t* text = rig.machine.text_memory();
        for (std::size_t i = 0; i < 4000; ++i) {
            // Bytes below length come from the end screen, 'E' on 1Fh; the rest stay as the blank
            // text screen, space on 07h. So length 1 copies a character but not its attribute.
            const std::uint8_t expected = i < length ? (i % 2 ? 0x1F : 'E') : (i % 2 ? 0x07 : ' ');
            ASSERT_EQ(text[i], expected) << "length " << length << " byte " << i;
        }
        // The BIOS data area holds the page-0 cursor column at 40:50h and the row at 40:51h.
        EXPECT_EQ(*pc::mem(0x40, 0x50), 0) << "cursor column";
        EXPECT_EQ(*pc::mem(0x40, 0x51), 23) << "cursor row (0-based)";
    }
}

TEST(Show, ScrollerAndRangesRunInTheFrameLoop) {
    auto im = MakeImage();
    // Code 250 with operands 10, 12, 0 starts a range over colours 10 and 11 with no delay. The
    // hundred 'A's keep it running past frame 20, when Esc ends the show before 252 can stop it.
    std::vector<std::uint8_t> text{'A', 250, 10, 12, 0};
    text.insert(text.end(), 100, 'A');
    text.insert(text.end(), {252, 231});
    SetText(im, text);
    Rig rig(im);
    KeyHost host;
    host.keys = {{20, kEsc}};
    const Outcome run = RunWhole(rig, &host);
    EXPECT_EQ(run.exit_code, 0);
    // Picture colours 10 and 11 swap every frame while the range runs.
    EXPECT_EQ(rig.data().get(I::LastRange), 0);
    const std::uint8_t* current = rig.data().ptr(I::CurrentPalette);
    // The red bytes of colours 10 and 11 sit at 3 * 10 and 3 * 11. The number of swaps by the end
    // is not fixed, so either order passes.
    const std::uint8_t red10 = current[30], red11 = current[33];
    EXPECT_TRUE((red10 == 10 && red11 == 11) || (red10 == 11 && red11 == 10));
}

} // namespace
} // namespace vgaintro::test
