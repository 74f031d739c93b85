// vgaintro: the VGA intro with its built-in data image, another one from --image=DIR, or an
// intro's sources packed and played as they are edited (--watch=SETTINGS).
#include "frontends/run/runner.hpp"
#include "vgaintro/program.hpp"
#include "vgaintro/watch.hpp"

int main(int argc, char** argv) {
    frontends::ProgramSpec program = vgaintro::program();
    vgaintro::add_watch(program);
    return frontends::run(argc, argv, program);
}
