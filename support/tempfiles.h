// The temporary-file list: the names of the files that must not survive an
// interrupted compilation (the Z-code channels and their spill files, the
// back-end outputs of the units, interprocedural work files).  The list is
// a word list of names separated by blanks.  The signal handler removes the
// files it names with async-signal-safe calls only, so the list is changed
// with the asynchronous signals held back.
//
// Beside it, the temporary-name service: new names in the directory of
// TMPDIR (else /tmp), each created exclusively so that no other process can
// put a file or a link under it first.
#pragma once
#include <signal.h>

#include <cstddef>
#include <string>

// The list itself (nullptr when empty).
extern char* temp_file_list;

// Appends a file name to the list; returns 0.
int add_temp_file(const char* name);
// Drops the name from the list (whole words only) without removing the
// file; returns 1 when it was not there, else 0.
int remove_temp_file(const char* name);
// Removes every file on the list, in list order, and empties the list.
void remove_temp_files();
// Empties the list without removing its files.
void forget_temp_files();
// For a signal handler: removes every file on the list and on the run's
// list (below) with unlink(2) alone; the lists themselves stay as they are.
void remove_temp_files_signal_safe();

// The run's list: files that outlive the compilation of one source but not
// the run (an object made only for the link, the link-time step's files),
// so that a signal, fatal_error or internal_error at any later point of the
// run removes them too.  forget_temp_files leaves this list alone;
// remove_temp_files removes its files as well.
extern char* run_temp_file_list;
int add_run_temp_file(const char* name);
// Drops the name from the run's list without removing the file; returns 1
// when it was not there, else 0.
int remove_run_temp_file(const char* name);

// The signals that come from outside at any moment: the user's interrupt
// or quit, a termination, a pipe whose reader has gone and the hangup of
// the terminal the compile runs from.
inline constexpr int kAsyncSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGHUP};

// Adds the asynchronous signals to a set.  In line, as the programs that
// take a few of these files (bnd386) call them too.
inline void add_async_signals(sigset_t* set) {
  for (int s : kAsyncSignals) sigaddset(set, s);
}
// Holds the asynchronous signals back, saving the old mask, and puts the
// old mask back.
inline void hold_async_signals(sigset_t* old) {
  sigset_t set;
  sigemptyset(&set);
  add_async_signals(&set);
  sigprocmask(SIG_BLOCK, &set, old);
}
inline void release_async_signals(const sigset_t* old) { sigprocmask(SIG_SETMASK, old, nullptr); }
// The same for a scope: a file made and listed within it is never seen by
// the handler half made (existing but not listed).
class AsyncSignalsHeld {
 public:
  AsyncSignalsHeld() { hold_async_signals(&old_); }
  ~AsyncSignalsHeld() { release_async_signals(&old_); }
  AsyncSignalsHeld(const AsyncSignalsHeld&) = delete;
  AsyncSignalsHeld& operator=(const AsyncSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Creates a new file from the mkstemps(3) template `tmpl` (its last
// `suffix_len` characters after the six X's kept) and puts it on the
// temporary-file list in one step; the open descriptor, or -1 with errno.
int create_listed_temp(char* tmpl, int suffix_len);
// Removes the listed file, then takes it off the list.
void remove_listed_temp(const char* name);

// A new temporary name in the TMPDIR directory (/tmp when TMPDIR is unset
// or empty): the directory, "/", six characters and `suffix`.  With
// `reserve` the file is created (empty, mode 0600, exclusively) so that the
// name is ours; without it the name is only formed (for commands that are
// shown, not run).  A failure stops the compiler through fatal_error.
void make_temp_name(char* buf, size_t size, const char* suffix, bool reserve);
// The same with `reserve`, for a caller that reports the failure itself:
// 0, or the errno of the failure (ENAMETOOLONG for a name too long), with
// the directory tried in *dir (when dir is not null).
int try_make_temp_name(char* buf, size_t size, const char* suffix, std::string* dir);
