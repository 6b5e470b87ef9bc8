/* The run-time library's state: one lifetime, the program's run, and its
 * one reset. */
#include <stdlib.h>
#include <string.h>

#include "runtime/io/qvfio.h"

QvfRunState qvf_run;

/* Ends the run's state: every unit is closed and forgotten, the kept
 * statement states and formats are released.  Statements still in progress
 * (a condition that ends the program inside one) keep their formats. */
void qvf_run_reset(void) {
  qvf_close_all();
  for (QvfUnit* u = qvf_run.units; u;) {
    QvfUnit* next = u->next;
    free(u->name);
    free(u->rec.p);
    free(u);
    u = next;
  }
  for (QvfStmt* st = qvf_run.free_stmts; st;) {
    QvfStmt* next = st->outer;
    free(st->rec.p), free(st->ld_val.p), free(st->scratch.p), free(st->fname);
    free(st);
    st = next;
  }
  int busy = 0;
  for (int i = 0; i < QVF_NCACHE; i++) {
    QvfFmtCache* c = &qvf_run.cache[i];
    if (c->in_use > 0) {
      busy = 1;
      continue;
    }
    free(c->key), free(c->enc), free(c->ed);
    memset(c, 0, sizeof *c);
  }
  QvfStmt* active = qvf_run.active;
  int started = qvf_run.started;
  QvfFmtCache kept[QVF_NCACHE];
  memcpy(kept, qvf_run.cache, sizeof kept);
  memset(&qvf_run, 0, sizeof qvf_run);
  /* what statements in progress still use, and the registration of the
   * exit routine, which outlives any reset */
  qvf_run.active = active;
  if (busy) memcpy(qvf_run.cache, kept, sizeof kept);
  qvf_run.started = started;
}
