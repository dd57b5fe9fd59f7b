// Program entry of the game runtime: the composition root hands the main
// system its components and the machine its script libraries.
#include "app/program.h"

int main(int argc, char** argv) {
    app::UseProgramLibraryRegistry();
    return startup::ProgramMain(argc, argv, app::ProgramParts());
}
