// vgaintro: the VGA intro with its built-in data image, or another one from --image=DIR.
#include "frontends/run/runner.hpp"
#include "vgaintro/program.hpp"

int main(int argc, char** argv) { return frontends::run(argc, argv, vgaintro::program()); }
