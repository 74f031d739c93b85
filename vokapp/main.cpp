// vokapp: the membership application form, run on the emulated PC.
#include "frontends/runner.hpp"
#include "vokapp/flow.hpp"

int main(int argc, char** argv) {
    frontends::ProgramSpec spec;
    spec.name = "vokapp";
    spec.close_action = frontends::CloseAction::CtrlBreak;
    spec.main = &vokapp::run_dos_program;
    return frontends::run(argc, argv, spec);
}
