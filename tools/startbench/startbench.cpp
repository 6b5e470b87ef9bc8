// Start-up benchmark: runs a command many times and prints the median wall
// time of one run and the median processor time (user and system) that the
// run took, in milliseconds: "WALL CPU".  Usage: startbench RUNS COMMAND
// [ARG...].  The command's output goes to /dev/null; its exit status must
// be the same every time (a change is reported and fails the benchmark).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

extern char** environ;

namespace {

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double seconds_of(const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One run: its exit status (-1 when the command did not start), its wall
// time and its processor time.
int run_once(char** argv, double* seconds, double* cpu) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  double start = now();
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  *seconds = now() - start;
  *cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: startbench RUNS COMMAND [ARG...]\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  if (runs < 1) runs = 1;
  char** command = argv + 2;
  std::vector<double> times, cpus;
  double t = 0, c = 0;
  // One run first so that the files are in the page cache.
  int first = run_once(command, &t, &c);
  if (first < 0) {
    perror(command[0]);
    return 1;
  }
  for (int i = 0; i < runs; ++i) {
    if (run_once(command, &t, &c) != first) {
      fprintf(stderr, "startbench: %s changed its exit status\n", command[0]);
      return 1;
    }
    times.push_back(t);
    cpus.push_back(c);
  }
  printf("%.3f %.3f\n", median(times) * 1e3, median(cpus) * 1e3);
  return 0;
}
