// vokapp: the membership application form, run on the emulated PC.
#include "frontends/run/runner.hpp"
#include "vokapp/program.hpp"

int main(int argc, char** argv) { return frontends::run(argc, argv, vokapp::program()); }
