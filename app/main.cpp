#include "screens/principal.h"

// The start-up sequence and the main loop live with the main panel; the exit code is theirs
// (1 when the user interface cannot start or the main panel cannot be loaded, -1, status 255,
// when no label table could be built).
int main(int argc, char *argv[]) { return run_program(argc, argv); }
