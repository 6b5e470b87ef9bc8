/* Program control: start-up, the end of the main program, STOP and PAUSE,
 * and the frame address for variable format expressions. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/io/qvfio.h"


static void at_exit(void) { qvf_run_reset(); }

void _qvfStart(int32_t argc, char** argv) {
  qvf_run.argc = argc;
  qvf_run.argv = argv;
  qvf_units_init();
  if (!qvf_run.started) {
    qvf_run.started = 1;
    atexit(at_exit);
  }
}

void _qvfExit(int32_t code) {
  if (qvf_close_all_checked()) exit(2);
  exit(code);
}

/* "STOP code" or "PAUSE code" on standard error: a text (length >= 0) or
 * a number (length -1); nothing after the word when there is none. */
static void say(const char* word, const char* text, int32_t length, int32_t code) {
  qvf_flush_all();
  if (text && length > 0) {
    fprintf(stderr, "%s ", word);
    fwrite(text, 1, (size_t)length, stderr);
    fputc('\n', stderr);
  } else if (length == -1) {
    fprintf(stderr, "%s %d\n", word, (int)code);
  } else if (!strcmp(word, "PAUSE")) {
    fprintf(stderr, "%s\n", word);
  }
  fflush(stderr);
}

int32_t _qvfStop(const char* text, int32_t length, int32_t code) {
  say("STOP", text, length, code);
  if (qvf_close_all_checked()) exit(2);
  exit(length == -1 ? code : 0);
}

int32_t _qvfPause(const char* text, int32_t length, int32_t code) {
  say("PAUSE", text, length, code);
  QvfUnit* in = qvf_unit_find(5);
  FILE* fp = in && in->connected && in->fp ? in->fp : stdin;
  int c;
  while ((c = getc(fp)) != EOF && c != '\n') {
  }
  return 0;
}

/* Built with frame pointers: the word at our frame is the caller's. */
int32_t __getstack(void) {
  void* const* frame = __builtin_frame_address(0);
  return (int32_t)(intptr_t)frame[0];
}
