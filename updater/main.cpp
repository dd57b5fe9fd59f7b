// The updater program: applies the update package that lies beside it.
#include "updater/updater_flow.h"

int main() { return updater::RunUpdater(); }
