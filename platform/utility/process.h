#pragma once
// Starting another program directly, without a command interpreter, so that no argument can
// change what runs.
#include <cstddef>

enum {
    RUN_NOT_STARTED = -1, // the path is not absolute, the arguments are missing, or exec failed
    RUN_WAIT_FAILED = -2,
    RUN_TIMED_OUT = -3, // still running when its time was up: ended (with whatever it started)
};

// Runs the program at the absolute path with argv (argv[0] first, ending in a null pointer), in
// the working folder (null: the current one), writes the input text (null: none) to its
// standard input and closes it, and waits for the program to end, at most timeLimit seconds
// when that is above 0. Whatever it started that is still running in its process group when it
// ends is ended with it. With quietOutput its standard output is discarded. The exit status (0
// to 255, 128 + n after signal n), or a negative RUN_ code.
int run_program(const char *path, const char *const argv[], const char *workingFolder, const char *input,
                int quietOutput, double timeLimit = 0);

// As run_program, with the program's standard output kept: its first size - 1 bytes, ended by a
// null character, in output.
int run_program_output(const char *path, const char *const argv[], const char *workingFolder, const char *input,
                       char output[], std::size_t size, double timeLimit = 0);

// Starts the program at the absolute path with argv (as above) and does not wait for it: it runs
// on by itself, with no input and its output discarded, and is never left behind as a zombie.
// 0 when started, RUN_NOT_STARTED otherwise.
int start_program(const char *path, const char *const argv[]);
