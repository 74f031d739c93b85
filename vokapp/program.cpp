#include "vokapp/program.hpp"

#include "rtl/textfile.hpp"
#include "vokapp/flow.hpp"

namespace vokapp {

frontends::ProgramSpec program() {
    frontends::ProgramSpec program;
    program.name = "vokapp";
    program.close_action = frontends::CloseAction::CtrlBreak;
    program.main = &run_dos_program;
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
