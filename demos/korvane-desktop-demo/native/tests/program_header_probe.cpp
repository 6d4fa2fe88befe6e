// Compiled by the test korvane_shell_reaches_no_program_header with the
// shell's include path, which must find the shell's own headers and none of
// the program's: the compile stops at the second include.
#include "shell/core/builder.hpp"
#include "tray.hpp"
