// vgaintro: the VGA intro with its built-in data image, or another one from --image=DIR.
#include <optional>
#include <string>

#include "frontends/run/runner.hpp"
#include "pc/pc.hpp"
#include "vgaintro/data/builtin.hpp"
#include "vgaintro/data/validate.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"
#include "vgaintro/image_files.hpp"

namespace {

vgaintro::ImageBlocks BuiltinImage() {
    auto copy = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    return {copy(vgaintro::data::builtin_font()), copy(vgaintro::data::builtin_intro_data()),
            copy(vgaintro::data::builtin_picture())};
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::string> image_dir;
    vgaintro::ImageBlocks image;

    frontends::ProgramSpec program;
    program.name = "vgaintro";
    // Ctrl-Break means nothing to the intro: closing the window ends the run.
    program.close_action = frontends::CloseAction::ExitZero;
    program.option = [&](std::string_view name, std::string_view value) {
        if (name != "image") return false;
        if (value.empty()) throw frontends::StartupError{frontends::kExitUsage, "--image needs a directory"};
        image_dir = std::string(value);
        return true;
    };
    program.prepare = [&] {
        try {
            image = image_dir ? vgaintro::ReadImageDir(*image_dir) : BuiltinImage();
        } catch (const vgaintro::ImageReadError& e) {
            throw frontends::StartupError{e.exit_code, "data image refused: " + e.message};
        }
        if (auto problem = vgaintro::data::check_image(image.font, image.intro, image.picture))
            throw frontends::StartupError{vgaintro::kExitBadImage, "data image refused: " + *problem};
    };
    program.main = [&] {
        vgaintro::LoadImage(image.font, image.intro, image.picture);
        vgaintro::RunIntro();
    };
    program.help =
        "  --image=DIR        play the data image in DIR (font.bin 64000 bytes, introdata.bin\n"
        "                     30328 bytes, picture.bin 64784 bytes) instead of the built-in one\n";
    return frontends::run(argc, argv, program);
}
