/*
 * Packs an intro's sources in the process, plays the packed image and packs again when a watched
 * file changes. Watch keeps the last good image and its scroll text map. On each tick it first
 * carries out a pending jump, then polls the file stamps on the wall clock, refreshes the status
 * lines and, when a restart is wanted, throws RestartShow. add_watch shares one State among the
 * program's option, prepare and main hooks: option records the path, prepare builds the Watch, and
 * main loops over load, started and RunIntro.
 */
#include "vgaintro/watch.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "pc/machine.hpp"
#include "pc/pc.hpp"
#include "pc/shell.hpp"
#include "tools/packer/errors.hpp"
#include "tools/packer/settings.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"
#include "vgaintro/image_files.hpp"

namespace vgaintro {
namespace {

namespace I = layout::intro;

// Set-1 press codes of the watch keys, unshifted.
constexpr std::uint8_t kRestartKey = 0x3F;  // F5
constexpr std::uint8_t kJumpKey = 0x40;     // F6
constexpr std::uint8_t kCounterKey = 0x41;  // F7

// A jump that never meets its colour code (the show ended its text another way) gives up
// after this much of the show.
constexpr std::int64_t kLongestJumpNs = 20LL * 60 * 1'000'000'000;

// The scroll text's colour codes and the bytes that follow them; the restart code ends the
// part of the text that is ever read.
constexpr std::uint8_t kRestartCode = 231;
// Push and copy codes carry three bytes after them, which is why map_text steps over four bytes
// for those two.
constexpr std::uint8_t kPushCode = 250, kPopRestoreCode = 251, kPopCode = 252, kCopyCode = 253;

// Walks from the text's start to the restart code or the block's end, noting every colour code's
// index, so a code's operand bytes are never taken for codes. Example: push,a,b,c,'H',pop,restart
// gives colour_codes {0, 5} and length 6.
ScrollTextMap map_text(const packer::Blocks& image) {
    ScrollTextMap map;
    const std::uint8_t* text = image.intro.data() + I::ScrollText.offset;
    int i = 0;
    while (i < static_cast<int>(I::kScrollTextBytes) && text[i] != kRestartCode) {
        const std::uint8_t b = text[i];
        if (b == kPushCode || b == kCopyCode || b == kPopRestoreCode || b == kPopCode) map.colour_codes.push_back(i);
        i += b == kPushCode || b == kCopyCode ? 4 : 1;
    }
    map.length = i;
    return map;
}

// The index of the scroll text's last byte read, -1 before the first.
int text_index(const pc::Machine& m) {
    // A real-mode address, the segment times 16 plus the field's offset; 0xFFFF marks that no byte
    // has been read yet.
    const std::uint16_t v = m.word((std::uint32_t{kDataSegment} << 4) + I::TextIndex.offset);
    return v == 0xFFFF ? -1 : v;
}

// A missing or unreadable file gives an empty string, which the settings parser then judges;
// longer content is cut at kMaxSettingsBytes.
std::string read_small_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    if (in) s << in.rdbuf();
    return s.str().substr(0, packer::kMaxSettingsBytes);
}

} // namespace

Watch::Watch(std::string settings_path) : settings_path_(std::move(settings_path)) {
    // Seeded with the settings file alone, so that if the settings cannot be parsed, sources()
    // falls back to watching just that file.
    watched_ = {settings_path_};
    watched_ = sources();
    image_ = packer::pack(settings_path_);  // refused: the run does not start
    text_ = map_text(image_);
    seen_ = stamps();
}

// Lists the settings file, then the picture, font, text and end screen, then each reserve file,
// each resolved against the settings file's directory.
std::vector<std::string> Watch::sources() const {
    std::vector<std::string> out{settings_path_};
    try {
        const packer::Settings s = packer::parse_settings(read_small_file(settings_path_), settings_path_);
        const std::filesystem::path dir = std::filesystem::path(settings_path_).parent_path();
        for (const std::string* name : {&s.picture, &s.font, &s.text, &s.end_screen})
            out.push_back((dir / *name).string());
        for (const packer::Reserve& r : s.reserves) out.push_back((dir / r.file).string());
    } catch (const packer::SourceError&) {
        return watched_;  // broken settings: the files of the last ones that could be read
    }
    return out;
}

std::vector<Watch::Stamp> Watch::stamps() const {
    std::vector<Stamp> out;
    for (const std::string& path : watched_) {
        struct stat st {};
        Stamp s;
        // A missing file keeps the all-default stamp, so creating or deleting a watched file also
        // counts as a change. Device and inode catch a save that puts a new file in place with the
        // same size and time.
        if (::stat(path.c_str(), &st) == 0) {
            s.exists = true;
            s.device = st.st_dev;
            s.inode = st.st_ino;
            s.size = st.st_size;
            s.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        }
        out.push_back(s);
    }
    return out;
}

// A refused packing leaves image_ and text_ as they were, so the last good show plays on under the
// message. Success clears the message and asks for a restart.
void Watch::pack() {
    watched_ = sources();
    try {
        image_ = packer::pack(settings_path_);
        text_ = map_text(image_);
        refused_.clear();
        restart_ = true;
    } catch (const packer::SourceError& e) {
        refused_ = e.what();
    }
    status_stale_ = true;
}

// A change is packed only at the first poll that finds the stamps the same as at the poll that saw
// it. With the 40 ms interval, a save is packed 40 to 80 ms after it lands, and a file still being
// written keeps putting it off.
void Watch::poll() {
    std::vector<Stamp> now = stamps();
    if (now != seen_) {
        // Written just now: an editor may still be writing; pack once the files stand still.
        seen_ = std::move(now);
        changing_ = true;
        return;
    }
    if (!changing_) return;
    changing_ = false;
    pack();
    // Without this, the next poll would compare stamps of a different file list and pack again.
    seen_ = stamps();  // the settings may name other files now
}

// main calls this before each run of the intro; it drops any restart or jump left from the last
// run and counts frames from here.
void Watch::started(const pc::Machine& m) {
    restart_ = false;
    jump_to_.reset();
    start_frame_ = m.frames();
}

// Aims at the first colour code after the last byte read. With codes at 10 and 40, an index of 12
// aims at 40, while an index of 45 restarts instead.
void Watch::jump(const pc::Machine& m) {
    const int at = text_index(m);
    for (int code : text_.colour_codes)
        if (code > at) {
            jump_to_ = code;
            jump_started_ns_ = m.now_ns();
            return;
        }
    restart_ = true;  // no colour code ahead: from the start
}

// Only the first byte is looked at, and true keeps the key from the show. F6 only marks a jump,
// which tick carries out because it needs the machine.
bool Watch::take_key(const pc::KeyStroke& k) {
    if (k.bytes.empty()) return false;
    switch (k.bytes.front()) {
    case kRestartKey: restart_ = true; return true;
    case kJumpKey: jump_pending_ = true; return true;
    case kCounterKey:
        counter_ = !counter_;
        status_stale_ = true;
        return true;
    default: return false;
    }
}

// Example: 20 frames since the start round down to 14, and an index of -1 shows as scroll 0. The
// title is rebuilt only when the rounded frame, the index or the stale flag changed. A refusal
// overrides the counter and puts the message in both lines.
void Watch::update_status(const pc::Machine& m) {
    if (refused_.empty() && counter_) {
        // The frame moves the title on a few times a second, not at every retrace.
        const std::uint64_t frame = (m.frames() - start_frame_) / 7 * 7;
        const int index = text_index(m);
        if (!status_stale_ && frame == shown_frame_ && index == shown_index_) return;
        shown_frame_ = frame;
        shown_index_ = index;
        status_ = {"frame " + std::to_string(frame) + "  scroll " + std::to_string(index + 1) + "/" +
                       std::to_string(text_.length),
                   ""};
    } else if (status_stale_) {
        status_ = refused_.empty() ? frontends::StatusLines{"watching " + settings_path_, ""}
                                   : frontends::StatusLines{refused_, refused_};
    }
    status_stale_ = false;
}

void Watch::tick(pc::Machine& m) {
    if (jump_pending_) {
        jump_pending_ = false;
        jump(m);
    }
    // The jump ends once the index reaches its target or, in machine time, twenty minutes after it
    // began.
    if (jump_to_ && (text_index(m) >= *jump_to_ || m.now_ns() - jump_started_ns_ > kLongestJumpNs)) jump_to_.reset();
    const auto now = std::chrono::steady_clock::now();
    // Polling follows the wall clock, not machine time, so a run faster than real time still looks
    // at the files every 40 ms.
    if (now >= next_poll_) {
        next_poll_ = now + kPollInterval;
        poll();
    }
    update_status(m);
    if (restart_) throw RestartShow{};
}

void add_watch(frontends::ProgramSpec& program) {
    struct State {
        std::optional<std::string> settings;
        bool image_given = false;
        std::unique_ptr<Watch> watch;
    };
    auto state = std::make_shared<State>();
    // Options other than watch go to the earlier handler. image is noted only once that handler
    // took it, and the conflict is checked after every option, so either order is refused.
    program.option = [state, inner = program.option](std::string_view name, std::string_view value) {
        if (name == "watch") {
            if (value.empty()) throw frontends::StartupError{frontends::kExitUsage, "--watch needs a settings file"};
            state->settings = std::string(value);
        } else if (!inner || !inner(name, value)) {
            return false;
        } else if (name == "image") {
            state->image_given = true;
        }
        if (state->settings && state->image_given)
            throw frontends::StartupError{frontends::kExitUsage, "--watch and --image: one or the other"};
        return true;
    };
    // Without --watch the earlier prepare runs. With it, a refused first packing ends startup: a
    // read failure with kExitNoImage, any other source error with kExitBadImage.
    program.prepare = [state, inner = program.prepare] {
        if (!state->settings) {
            if (inner) inner();
            return;
        }
        try {
            state->watch = std::make_unique<Watch>(*state->settings);
        } catch (const packer::ReadFailure& e) {
            throw frontends::StartupError{kExitNoImage, std::string("sources refused: ") + e.what()};
        } catch (const packer::SourceError& e) {
            throw frontends::StartupError{kExitBadImage, std::string("sources refused: ") + e.what()};
        }
    };
    program.main = [state, inner = program.main, name = program.name] {
        if (!state->watch) {
            if (inner) inner();
            return;
        }
        pc::Machine& m = pc::machine();
        for (;;) {
            // Taken afresh on each pass, since a successful repack may have replaced the image.
            const packer::Blocks& image = state->watch->image();
            LoadImage(image.font, image.intro, image.picture);
            state->watch->started(m);
            try {
                RunIntro();
                return;
            } catch (const RestartShow&) {
                // As if the PC were started again and the intro typed at the prompt.
                m.reboot();
                pc::type_command(m, name);
            }
        }
    };
    // Null without --watch, because the Watch is only made in prepare.
    program.companion = [state]() -> frontends::Companion* { return state->watch.get(); };
    program.help +=
        "  --watch=SETTINGS               pack the intro's sources named by SETTINGS (the packer's\n"
        "                                 settings.txt) and play them; saving a source packs and\n"
        "                                 restarts the show; F5 restart, F6 next colour code,\n"
        "                                 F7 frame and scroll position in the title\n";
    program.keys.push_back({"F5 (--watch)", "restart the show"});
    program.keys.push_back({"F6 (--watch)", "jump to the scroll text's next colour code, or restart"});
    program.keys.push_back({"F7 (--watch)", "frame counter and scroll position in the title, on and off"});
}

} // namespace vgaintro
