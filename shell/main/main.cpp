// Program entry of the game runtime.
#include "main_system.h"

int main(int argc, char** argv) { return startup::ProgramMain(argc, argv); }
