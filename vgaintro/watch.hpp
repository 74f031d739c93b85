#pragma once
// Watch mode: --watch=SETTINGS packs an intro's sources in the process and plays them; when a
// source is saved it packs them again and restarts the show. A refused source says why over
// the picture and in the title while the last good image plays on. Keys of its own (the
// program never sees them): F5 restarts the show, F6 jumps to the scroll text's next colour
// code (or restarts when none follows), F7 puts the frame and scroll position in the title.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/companion.hpp"
#include "frontends/contract.hpp"
#include "tools/packer/pack.hpp"

namespace vgaintro {

// Thrown from a yield point to play the show again from its start.
struct RestartShow {};

// Where the scroll text's colour codes stand, and its length up to the restart code.
struct ScrollTextMap {
    std::vector<int> colour_codes;
    int length = 0;
};

class Watch final : public frontends::Companion {
public:
    // Packs the sources once; throws packer::SourceError when they are refused.
    explicit Watch(std::string settings_path);

    const packer::Blocks& image() const { return image_; }
    // The show (re)starts now on machine m.
    void started(const pc::Machine& m);

    void tick(pc::Machine& m) override;
    bool take_key(const pc::KeyStroke& k) override;
    bool unseen() const override { return jump_to_.has_value(); }
    const frontends::StatusLines& status() const override { return status_; }

    // How often the sources are looked at.
    static constexpr std::chrono::milliseconds kPollInterval{40};

private:
    struct Stamp {
        bool exists = false;
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modified_ns = 0;
        bool operator==(const Stamp&) const = default;
    };
    void pack();
    std::vector<std::string> sources() const;  // the settings file first
    std::vector<Stamp> stamps() const;
    void poll();
    void jump(const pc::Machine& m);
    void update_status(const pc::Machine& m);

    std::string settings_path_;
    packer::Blocks image_;
    ScrollTextMap text_;                 // of image_
    std::vector<std::string> watched_;  // of the last packing that read the settings
    std::vector<Stamp> seen_;
    bool changing_ = false;              // a change seen, waiting for the files to settle
    std::chrono::steady_clock::time_point next_poll_{};
    std::string refused_;                // the packer's message while a source is refused
    bool restart_ = false;
    bool jump_pending_ = false;
    std::optional<int> jump_to_;         // the scroll text index to reach unseen
    std::int64_t jump_started_ns_ = 0;
    bool counter_ = false;
    std::uint64_t start_frame_ = 0;
    frontends::StatusLines status_;
    bool status_stale_ = true;           // the message, the counter or the image changed
    std::uint64_t shown_frame_ = 0;      // what the counter's title shows
    int shown_index_ = -1;
};

// Adds --watch=SETTINGS (and its keys and help) to the intro's description.
void add_watch(frontends::ProgramSpec& program);

} // namespace vgaintro
