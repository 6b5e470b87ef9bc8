// Running outside programs (the linker, the back end) without a shell: the
// program gets an argument vector, and the caller waits for its end.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

enum { SPAWN_NOT_STARTED = -1 };

// Runs argv[0] with the arguments argv (a name without '/' is looked up on
// PATH) and waits for it.  Returns its exit status 0..255, 128 + the signal
// number when a signal ended it, or SPAWN_NOT_STARTED when it could not be
// started (errno then tells why).  Buffered standard output and error are
// flushed first so that the program's output follows ours.
int spawn_wait(const std::vector<std::string>& argv);
// The same with the program's standard output and error going to open file
// descriptors (-1 keeps ours).
int spawn_wait_redirected(const std::vector<std::string>& argv, int out_fd, int err_fd);
// The same, `shielded`: the program runs with SIGINT, SIGQUIT, SIGTERM and
// SIGPIPE held, so that a signal to the process group, or the handler's
// end of the child, lets it finish (within the handler's two seconds)
// instead of leaving the files it makes half made; for a short program
// that writes under names of its own (the archiver's stXXXXXX beside the
// archive).
int spawn_wait_shielded(const std::vector<std::string>& argv, int out_fd, int err_fd, bool shielded);

// Runs the commands, at most `jobs` of them at a time (1 .. 32), each with
// our standard output and error, and waits for all; their results as
// spawn_wait gives them, in the commands' order.
std::vector<int> spawn_wait_all(const std::vector<std::vector<std::string>>& commands, int jobs);

// The process id of the program that spawn_wait is waiting for, 0 when
// there is none (one of them while spawn_wait_all runs several).
pid_t spawn_running_child();
// For a signal handler: ends the programs that spawn_wait or
// spawn_wait_all is waiting for (SIGTERM, then SIGKILL when one has not
// ended after two seconds) and waits for their end, with async-signal-safe
// calls only.  Nothing happens when no program runs.
void spawn_end_child_signal_safe();
// From now on each program runs in a process group of its own, and
// spawn_end_child_signal_safe ends the group and waits for all of it: a
// program that starts others (the C compiler driver and its linker) leaves
// none running that could write its output after the caller removed it.
void spawn_own_group();

// Splits a command text into the words of an argument vector: blanks and
// tabs separate words; between double quotes blanks belong to the word
// (the quotes are dropped, and "" there stands for one quote).
std::vector<std::string> split_command(const char* text);
// The same split with every character kept as it stands, quotes included,
// so that joining the words with blanks gives back the text's meaning.
std::vector<std::string> split_command_keep_quotes(const char* text);

// The directory of the running program, without a trailing '/'; empty when
// it cannot be found.
std::string spawn_self_dir();

// The path of the executable `name` in the directory of the running program,
// or empty when there is none.
std::string spawn_beside_self(const char* name);
