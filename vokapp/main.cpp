// vokapp: the membership application form, run on the emulated PC.
#include "frontends/runner.hpp"
#include "vokapp/flow.hpp"

int main(int argc, char** argv) {
    frontends::ProgramSpec program;
    program.name = "vokapp";
    program.close_action = frontends::CloseAction::CtrlBreak;
    program.main = &vokapp::run_dos_program;
    return frontends::run(argc, argv, program);
}
