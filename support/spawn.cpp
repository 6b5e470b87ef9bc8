// Running outside programs with an argument vector, never through a shell.
#include "support/spawn.h"

#include <limits.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "support/tempfiles.h"

extern char** environ;

namespace {

// The programs being waited for (0 in a free slot), for a signal handler
// that must end them (a lock-free atomic is safe to read in a handler):
// slot 0 for spawn_wait, all of them for spawn_wait_all.
constexpr int kMaxJobs = 32;
std::atomic<pid_t> running[kMaxJobs];
std::atomic<pid_t>& running_child = running[0];
static_assert(std::atomic<pid_t>::is_always_lock_free);

// Set by spawn_own_group: each program runs in a process group of its own,
// which spawn_end_child_signal_safe ends whole, waiting for every process of
// it (this process is their subreaper).
std::atomic<bool> own_group{false};

// Waits (at most two seconds, then kills the group) until no process that
// ended up as our child is left: the program and what it started.
void reap_group(pid_t group) {
  struct timespec step = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 200; ++i) {
    int status;
    pid_t r = waitpid(-1, &status, WNOHANG);
    if (r < 0 && errno == ECHILD) return;
    if (r == 0) nanosleep(&step, nullptr);
  }
  kill(-group, SIGKILL);
  int status;
  while (waitpid(-1, &status, 0) >= 0 || errno == EINTR) {
  }
}

int status_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return SPAWN_NOT_STARTED;
}

// Starts argv with the asynchronous signals held until its process id is
// in `slot` (and in the program itself with `shielded`); 0 with errno set
// when it could not be started.
pid_t start(const std::vector<std::string>& argv, int out_fd, int err_fd, std::atomic<pid_t>& slot,
            bool shielded = false) {
  if (argv.empty()) {
    errno = EINVAL;
    return 0;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  fflush(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  // The asynchronous signals are held from the start of the program until
  // its process id is recorded, so that a handler that ends the compiler
  // always finds the program to end with it.  The program itself starts
  // with the mask as it was, or shielded with the signals held.
  sigset_t old;
  hold_async_signals(&old);
  sigset_t child_mask = old;
  if (shielded) add_async_signals(&child_mask);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setsigmask(&attr, &child_mask);
  short spawn_flags = POSIX_SPAWN_SETSIGMASK;
  if (own_group) {
    posix_spawnattr_setpgroup(&attr, 0);
    spawn_flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, spawn_flags);
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) slot = pid;
  release_async_signals(&old);
  if (rc != 0) {
    errno = rc;
    return 0;
  }
  return pid;
}

}  // namespace

void spawn_own_group() {
  own_group = true;
  prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

pid_t spawn_running_child() {
  for (auto& r : running)
    if (pid_t p = r.load()) return p;
  return 0;
}

void spawn_end_child_signal_safe() {
  if (own_group) {
    // One program at a time runs in a group of its own: the group ends
    // whole, and everything it started is waited for.
    pid_t pid = running_child.exchange(0);
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    reap_group(pid);
    return;
  }
  pid_t pids[kMaxJobs];
  int n = 0;
  for (auto& r : running) {
    pid_t pid = r.exchange(0);
    if (pid <= 0) continue;
    pids[n++] = pid;
    kill(pid, SIGTERM);
  }
  // A program that does not end on SIGTERM within two seconds is killed.
  struct timespec step = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 200 && n > 0; ++i) {
    for (int k = 0; k < n;) {
      int status;
      pid_t r = waitpid(pids[k], &status, WNOHANG);
      if (r == pids[k] || (r < 0 && errno != EINTR))
        pids[k] = pids[--n];
      else
        ++k;
    }
    if (n > 0) nanosleep(&step, nullptr);
  }
  for (int k = 0; k < n; ++k) {
    kill(pids[k], SIGKILL);
    int status;
    while (waitpid(pids[k], &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::vector<int> spawn_wait_all(const std::vector<std::vector<std::string>>& commands, int jobs) {
  if (jobs < 1) jobs = 1;
  if (jobs > kMaxJobs) jobs = kMaxJobs;
  std::vector<int> result(commands.size(), SPAWN_NOT_STARTED);
  std::vector<int> slot_of(commands.size(), -1);
  size_t next = 0;
  int busy = 0;
  while (next < commands.size() || busy > 0) {
    while (next < commands.size() && busy < jobs) {
      int slot = 0;
      while (slot < jobs && running[slot].load() != 0) ++slot;
      if (start(commands[next], -1, -1, running[slot]) != 0) {
        slot_of[next] = slot;
        ++busy;
      }
      ++next;
    }
    if (busy == 0) break;
    int status;
    pid_t done = waitpid(-1, &status, 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t k = 0; k < commands.size(); ++k) {
      if (slot_of[k] < 0 || running[slot_of[k]].load() != done) continue;
      running[slot_of[k]] = 0;
      slot_of[k] = -1;
      result[k] = status_of(status);
      --busy;
      break;
    }
  }
  return result;
}

int spawn_wait(const std::vector<std::string>& argv) { return spawn_wait_redirected(argv, -1, -1); }

int spawn_wait_redirected(const std::vector<std::string>& argv, int out_fd, int err_fd) {
  return spawn_wait_shielded(argv, out_fd, err_fd, false);
}

int spawn_wait_shielded(const std::vector<std::string>& argv, int out_fd, int err_fd, bool shielded) {
  pid_t pid = start(argv, out_fd, err_fd, running_child, shielded);
  if (pid == 0) return SPAWN_NOT_STARTED;
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      running_child = 0;
      return SPAWN_NOT_STARTED;
    }
  }
  running_child = 0;
  return status_of(status);
}

namespace {

std::vector<std::string> split_words(const char* text, bool keep_quotes) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (c == '"') {
      in_word = true;
      if (quoted && p[1] == '"') {
        // a quote inside quotes
        word += keep_quotes ? "\"\"" : "\"";
        ++p;
        continue;
      }
      quoted = !quoted;
      if (keep_quotes) word += c;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

}  // namespace

std::vector<std::string> split_command(const char* text) { return split_words(text, false); }

std::vector<std::string> split_command_keep_quotes(const char* text) {
  return split_words(text, true);
}

std::string spawn_self_dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string path(buf, (size_t)n);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string spawn_beside_self(const char* name) {
  std::string dir = spawn_self_dir();
  if (dir.empty()) return dir;
  std::string path = dir == "/" ? dir + name : dir + "/" + name;
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}
