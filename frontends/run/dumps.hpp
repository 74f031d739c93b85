#pragma once
// What --dump-screen, --dump-state and --screenshot write.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/frontend.hpp"

namespace pc { class Machine; }

namespace frontends {

// How the run stands when a state is written.
struct RunStatus {
    std::optional<int> exit_code;  // none while running
    std::string ended_by = "running";  // "exit", "max-ms" or "running"
};

// Text modes: 2000 (character, attribute) cells of the visible page, row by row.
// Mode 13h: the 64000 bytes at A000h.
std::vector<std::uint8_t> screen_bytes(const pc::Machine& m);

// The machine state as JSON (exit_code, ended_by, virtual_ms, frames, video_mode, cursor,
// blink, dac, crtc), and with a companion of the run (the intro's watch mode) what it shows
// in the title and over the picture (status).
std::string state_json(const pc::Machine& m, const RunStatus& status, const StatusLines* companion = nullptr);

// Writes bytes to path; false with a message on failure. Nothing that stood at path is
// removed or replaced unless the new bytes are all out (see hostio::write_file).
bool write_file(const std::string& path, const void* data, std::size_t size, std::string& error);

} // namespace frontends
