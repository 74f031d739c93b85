/*
 * Describes the vgaintro program to the shared frontend runner: its --image option, how its data
 * image is prepared and checked, and how it runs. The option, prepare and main callbacks share one
 * Choice through a shared_ptr. The option records a directory; prepare reads the image from that
 * directory or copies the built-in one, then validates it; main copies the blocks into machine
 * memory and runs the intro. Read and limit failures are rethrown as StartupError with their exit
 * codes.
 */
#include "vgaintro/program.hpp"

#include <memory>
#include <optional>
#include <string>

#include "pc/pc.hpp"
#include "vgaintro/data/builtin.hpp"
#include "vgaintro/data/validate.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"
#include "vgaintro/image_files.hpp"

namespace vgaintro {
namespace {

ImageBlocks BuiltinImage() {
    // Copies the built-in spans into owned vectors, so the built-in image and an image read from
    // files have the same type.
    auto copy = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    return {copy(data::builtin_font()), copy(data::builtin_intro_data()), copy(data::builtin_picture())};
}

// Filled by the option callback and by prepare, and read by main.
struct Choice {
    std::optional<std::string> image_dir;
    ImageBlocks image;
};

} // namespace

frontends::ProgramSpec program() {
    auto choice = std::make_shared<Choice>();
    frontends::ProgramSpec program;
    program.name = "vgaintro";
    // Ctrl-Break means nothing to the intro: closing the window ends the run.
    program.close_action = frontends::CloseAction::ExitZero;
    program.option = [choice](std::string_view name, std::string_view value) {
        // Returning false leaves every other option name to the runner.
        if (name != "image") return false;
        if (value.empty()) throw frontends::StartupError{frontends::kExitUsage, "--image needs a directory"};
        choice->image_dir = std::string(value);
        return true;
    };
    program.prepare = [choice] {
        try {
            choice->image = choice->image_dir ? ReadImageDir(*choice->image_dir) : BuiltinImage();
        } catch (const ImageReadError& e) {
            throw frontends::StartupError{e.exit_code, "data image refused: " + e.message};
        }
        // A limit message gets the same "data image refused" prefix as a read error and exits with
        // kExitBadImage.
        if (auto problem = data::check_image(choice->image.font, choice->image.intro, choice->image.picture))
            throw frontends::StartupError{kExitBadImage, "data image refused: " + *problem};
    };
    program.main = [choice] {
        LoadImage(choice->image.font, choice->image.intro, choice->image.picture);
        RunIntro();
    };
    program.keys = {{"Esc, keypad -, +", "end the show (the exit effect still plays)"},
                    {"other keys", "nothing while the show runs"},
                    {"closing", "closing the window or terminal ends the run at once, exit code 0"}};
    program.exit_codes = {{"0", "the show ended"},
                          {"65", "the data image breaks a limit of its layout, or a file has the wrong size"},
                          {"66", "a file of the data image cannot be read"}};
    program.help =
        "  --image=DIR                    play the data image in DIR (font.bin 64000 bytes,\n"
        "                                 introdata.bin 30328 bytes, picture.bin 64784 bytes)\n"
        "                                 instead of the built-in one\n";
    return program;
}

} // namespace vgaintro
