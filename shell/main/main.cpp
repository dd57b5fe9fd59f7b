// Program entry of the game runtime.
#include "main_system.h"
#include "vm_factory.h"

int main(int argc, char** argv) {
    orvanevm::UseProgramLibraryRegistry();
    startup::DefaultMachineFactory() = orvanevm::MakePellamVM;
    return startup::ProgramMain(argc, argv);
}
