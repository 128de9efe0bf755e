// wyxpc: the network set-up tool. "wyxpc [FILE]" opens the system file FILE.

#include "setup/SetupProgram.h"

int main(int argc, char** argv) { return wyx::RunSetupProgram(argc, argv); }
