// The keyboard hook on interrupt vector 9 (IRQ 1).
//
//   60h  R  keyboard controller data: the scan code that raised IRQ 1
//   61h  RW system control port B; bit 7 pulsed high then low acknowledges the byte
//   20h  W  interrupt controller command: 20h is end-of-interrupt
#include "pc/pc.hpp"
#include "vgaintro/engine.hpp"

namespace vgaintro {
namespace {

// Far address of the handler that vector 9 held before the hook went in.
pc::FarPtr g_saved_keyboard_vector{};

constexpr std::uint8_t kEscMake = 0x01, kKeypadMinusMake = 0x4A, kKeypadPlusMake = 0x4E;

} // namespace

pc::FarPtr SavedKeyboardVector() { return g_saved_keyboard_vector; }

void KeyboardHook() {
    const std::uint8_t code = pc::inp(0x60);
    if (code == kEscMake || code == kKeypadMinusMake || code == kKeypadPlusMake) {
        // The saved handler reads port 60h again and puts the key into the BIOS buffer.
        pc::call_far(g_saved_keyboard_vector);
        return;
    }
    // Every other byte (other keys, releases, prefixes) is acknowledged and dropped.
    const std::uint8_t control = pc::inp(0x61);
    pc::outp(0x61, static_cast<std::uint8_t>(control | 0x80));
    pc::outp(0x61, control);
    pc::outp(0x20, 0x20);
}

void InstallKeyboardHook() {
    pc::cli();
    g_saved_keyboard_vector = pc::get_vector(9);
    pc::set_vector(9, pc::handler_address(&KeyboardHook));
    pc::sti();
}

void RemoveKeyboardHook() {
    pc::cli();
    pc::set_vector(9, g_saved_keyboard_vector);
    pc::sti();
}

} // namespace vgaintro
