// Program entry of the game runtime.
#include "shell/startup/main_system.h"
#include "include/vm_factory.h"

int main(int argc, char** argv) {
    orvanevm::UseProgramLibraryRegistry();
    startup::DefaultMachineFactory() = orvanevm::MakePellamVM;
    return startup::ProgramMain(argc, argv);
}
