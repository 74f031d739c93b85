#include "vokapp/program.hpp"

#include "rtl/textfile.hpp"
#include "vokapp/flow.hpp"

namespace vokapp {

frontends::ProgramSpec program() {
    frontends::ProgramSpec program;
    program.name = "vokapp";
    program.close_action = frontends::CloseAction::CtrlBreak;
    program.main = &run_dos_program;
    program.keys = {{"Enter, Tab", "next field (also Down, Right)"},
                    {"Shift-Tab", "previous field (also Up, Left)"},
                    {"Backspace", "delete the last character"},
                    {"Ctrl-Break", "end at once, nothing written (Ctrl-C in the terminal)"}};
    program.exit_codes = {{"0", "the application file was written"},
                          {"3", "path not found: the file could not be made"},
                          {"5", "access denied: the file name is taken or the directory read-only"},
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
