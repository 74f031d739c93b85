#include "vokapp/program.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "rtl/textfile.hpp"
#include "vokapp/flow.hpp"

namespace vokapp {
namespace {

constexpr int kExitNoDirectory = 73;  // sysexits' "cannot create": no directory to write in

// --out-dir: the directory is opened once, before the run, and stays open for the process,
// so that the file goes where the option said even if the name is moved meanwhile.
void use_out_dir(const std::string& dir) {
    static int fd = -1;
    if (fd >= 0) ::close(fd);
    fd = -1;
    rtl::set_file_directory(AT_FDCWD);
    if (dir.empty()) return;
    const auto refuse = [&](const std::string& why) {
        return frontends::StartupError{kExitNoDirectory, "--out-dir=" + dir + ": " + why};
    };
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) {
        const int err = errno;
        if (err == ENOENT) throw refuse("no such directory");
        if (err == ENOTDIR) throw refuse("not a directory");
        throw refuse(std::strerror(err));
    }
    if (::faccessat(d, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        ::close(d);
        throw refuse(err == EROFS ? "on a read-only file system" : "the directory is not writable");
    }
    fd = d;
    rtl::set_file_directory(fd);
}

} // namespace

frontends::ProgramSpec program() {
    frontends::ProgramSpec program;
    program.name = "vokapp";
    program.close_action = frontends::CloseAction::CtrlBreak;
    program.main = &run_dos_program;
    const auto out_dir = std::make_shared<std::string>();
    program.option = [out_dir](std::string_view name, std::string_view value) {
        if (name != "out-dir") return false;
        if (value.empty()) throw frontends::StartupError{64, "--out-dir needs a directory (--out-dir=DIR)"};
        *out_dir = std::string(value);
        return true;
    };
    program.prepare = [out_dir] { use_out_dir(*out_dir); };
    program.help =
        "  --out-dir=DIR                  write the application file into DIR (default: the\n"
        "                                 current directory)\n";
    program.keys = {{"Enter, Tab", "next field (also Down, Right)"},
                    {"Shift-Tab", "previous field (also Up, Left)"},
                    {"Backspace", "delete the last character"},
                    {"Ctrl-Break", "end at once, nothing written (Ctrl-C in the terminal)"}};
    program.exit_codes = {{"0", "the application file was written"},
                          {"3", "path not found: the file could not be made"},
                          {"5", "access denied: the file name is taken or the directory read-only"},
                          {"73", "--out-dir names no directory that can be written"},
                          {"101", "disk write error: the disk is full or a size limit reached"},
                          {"255", "Ctrl-Break ended the form; nothing was written"}};
    // The form stops without a word on the screen when its file cannot be written, as it
    // did on DOS; the answers are lost, so the host says so.
    program.closing_note = [](int exit_code) -> std::string {
        const rtl::FileFailure* f = rtl::last_file_failure();
        if (f == nullptr || f->error_number != exit_code) return {};
        return rtl::describe(*f) + "; the answers were not saved";
    };
    return program;
}

} // namespace vokapp
