#pragma once
// A powered-on machine bound to the pc:: functions, with the console started on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/crt.hpp"
#include "pc/machine.hpp"

struct CrtTest : ::testing::Test {
    pc::Machine m;
    pc::Machine::Binding bind{m};

    void SetUp() override {
        m.reset();
        console::Init();
    }
    std::uint8_t ch(int x, int y) const { return m.text_memory()[((y - 1) * 80 + (x - 1)) * 2]; }
    std::uint8_t attr(int x, int y) const { return m.text_memory()[((y - 1) * 80 + (x - 1)) * 2 + 1]; }
    std::string row_text(int y, int from, int count) const {
        std::string s;
        for (int x = from; x < from + count; ++x) s += static_cast<char>(ch(x, y));
        return s;
    }
    // Sends set-1 bytes from the keyboard at once.
    void bytes(std::initializer_list<std::uint8_t> codes) {
        for (std::uint8_t c : codes) m.keyboard_byte(c);
    }
};
