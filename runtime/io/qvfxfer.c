/* Data-transfer statements: _qvfBeginIO and _qvfEndIO, the statement state
 * (one per statement in progress, so that I/O inside a function of an I/O
 * list has its own), conditions and their messages, the format interpreter
 * and the formatted item routines. */
#define _POSIX_C_SOURCE 200809L
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/io/qvfio.h"
#include "runtime/rtd.h"
#include "runtime/io/qvfspec.h"

/* ---- conditions ---- */

static const struct {
  /* The number that qvf_fail stores through the statement's iostat pointer and prints in the
     message. qvf_err_text searches the rows one by one, so they may stand in any order; of two
     rows with the same number the earlier one wins. */
  int num;
  const char* text;
} err_texts[] = {
#define QVF_ERR(num, name, text) {num, text},
#include "runtime/io/qvferr.def"
#undef QVF_ERR
};

const char* qvf_err_text(int err) {
  for (size_t i = 0; i < sizeof err_texts / sizeof err_texts[0]; i++)
    if (err_texts[i].num == err) return err_texts[i].text;
  /* A number without a row still gets a text, so qvf_fail can print the result without testing it. */
  return "I/O error";
}

/* Indexed by st->kind in the messages of qvf_fail, so the order here must follow the values of the
   ST_ constants. */
static const char* const stmt_names[] = {"READ", "WRITE", "OPEN", "CLOSE", "INQUIRE", "BACKSPACE", "REWIND", "ENDFILE"};

/* Records the first condition of a statement; later ones are ignored, so a failure that follows
   from another can't hide its cause. When the program can take the condition (an iostat variable
   or the matching flag) it returns, and the caller must stop its own work. Otherwise it prints the
   message and ends the process with exit code 2. */
void qvf_fail(QvfStmt* st, int err, const char* detail) {
  if (st->status != RC_OK) return;
  /* End of file and end of record have a status and a flag bit of their own: a statement that
     handles just errors still ends the program at the end of the file. An iostat variable takes
     all three. */
  st->status = err == QVF_E_END ? RC_END : err == QVF_E_EOR ? RC_EOR : RC_ERR;
  st->err = err;
  if (detail) snprintf(st->errtext, sizeof st->errtext, "%s", detail);
  uint32_t bit = st->status == RC_END ? QVF_F_END : st->status == RC_EOR ? QVF_F_EOR : QVF_F_ERR;
  if (st->iostat || (st->flags & bit)) {
    if (st->iostat) *st->iostat = err;
    return;
  }
  qvf_ufmt_abandon(st);
  qvf_flush_all();
  /* The name may point into the unit, so the message has to be printed before qvf_close_all runs. */
  const char* name = st->fname ? st->fname : (st->u && st->u->name) ? st->u->name : "";
  if (st->internal)
    fprintf(stderr, "yf90: run-time error %d: %s%s%s (%s, internal file)\n", err, qvf_err_text(err),
            detail ? ": " : "", detail ? detail : "", stmt_names[st->kind]);
  else
    fprintf(stderr, "yf90: run-time error %d: %s%s%s (%s, unit %d, file '%s')\n", err, qvf_err_text(err),
            detail ? ": " : "", detail ? detail : "", stmt_names[st->kind], (int)st->unit_no, name);
  fflush(stderr);
  qvf_close_all();
  exit(2);
}

/* A failed statement already has its number in the iostat variable from qvf_fail; here just the
   success value 0 is added. The result is the status (RC_ code), not the condition number. */
int qvf_finish(QvfStmt* st) {
  if (st->status == RC_OK && st->iostat) *st->iostat = 0;
  return st->status;
}

/* ---- statement states ---- */


/* The C library's memset, called: the compiler's own in-line clearing of a
 * block of this size (a string store) costs more than the statement's
 * other set-up together. */
static void* (*volatile qvf_clear)(void*, int, size_t) = memset;

/* Takes a used state from the free list or allocates a new one, and makes it the innermost active
   statement. The field outer links both lists: the free ones while a state is idle, the enclosing
   statement while it is active. NULL means that memory ran out, and then the active list is
   unchanged. */
QvfStmt* qvf_stmt_new(int kind) {
  QvfStmt* st = qvf_run.free_stmts;
  if (st) {
    qvf_run.free_stmts = st->outer;
    /* The three buffers lie in the part that is cleared. Their descriptors are set aside and put
       back so that the allocated memory serves the next statement; the lengths are then zeroed so
       that no old characters show. */
    QvfBuf rec = st->rec, val = st->ld_val, scr = st->scratch;
    /* Everything before the group stack and the error text, which are
     * only read once written: a statement of one item is cheap to begin. */
    qvf_clear(st, 0, offsetof(QvfStmt, gstack_start));
    st->errtext[0] = 0;
    st->rec = rec, st->ld_val = val, st->scratch = scr;
    st->rec.len = st->ld_val.len = st->scratch.len = 0;
  } else {
    st = calloc(1, sizeof *st);
    if (!st) return NULL;
  }
  st->kind = kind;
  st->outer = qvf_run.active;
  qvf_run.active = st;
  return st;
}

static void fmt_release(QvfStmt* st);

/* Puts the state back on the free list with its buffers still allocated. It must be the innermost
   statement, because the active list is simply set back to st->outer; freeing an outer one first
   would drop the inner ones from the list. */
void qvf_stmt_free(QvfStmt* st) {
  fmt_release(st);
  if (st->fname) {
    free(st->fname);
    st->fname = NULL;
  }
  qvf_run.active = st->outer;
  st->outer = qvf_run.free_stmts;
  qvf_run.free_stmts = st;
}

/* ---- formats: decoded once and kept ---- */



static int first_error_code, first_error_offset;
/* Characters after the ")" that ends a format given as a character value
 * (code 35) have no effect: a character array or a longer variable holds
 * the format followed by anything. */
enum { FMT_TRAILING_TEXT = 35 };
/* Callback for QvfEncodeFmt. It keeps the first error's code and offset in the two static
   variables, where fmt_setup reads them to build its message; later errors of the same format are
   dropped. */
static int note_error(int code, int item, int offset, int ch, int start, int d, int e) {
  (void)item, (void)ch, (void)start, (void)d, (void)e;
  if (code == FMT_TRAILING_TEXT) return 1;
  if (!first_error_code) first_error_code = code, first_error_offset = offset;
  return 1;
}

/* Gives up the statement's claim on its cache slot, found by comparing the address of the edit
   array. With in_use back at 0 the slot may be replaced; the decoded format stays there for the
   next statement with the same text. Clearing st->ed makes a second call do nothing. */
static void fmt_release(QvfStmt* st) {
  /* unformatted and list-directed statements hold no format */
  if (!st->ed) return;
  for (int i = 0; i < QVF_NCACHE; i++)
    if (qvf_run.cache[i].ed && qvf_run.cache[i].ed == st->ed && qvf_run.cache[i].in_use > 0) {
      qvf_run.cache[i].in_use--;
      break;
    }
  st->ed = NULL;
}

/* Decodes the encoded string into a flat array of edit descriptors, groups included as parenthesis
   entries. On failure the array is freed and c is left as it was. The entries point into c->enc,
   so that string must live as long as the array. */
static int decode_all(QvfFmtCache* c) {
  int32_t n = (int32_t)strlen(c->enc), cap = 16, cnt = 0;
  QvfFmtEdit* ed = malloc(sizeof *ed * (size_t)cap);
  if (!ed) return 0;
  int pos = 0, depth = 0;
  int32_t rev = 0, open_at[1] = {0};
  QvfFmtEdit e;
  while ((pos = QvfDecodeFmt(c->enc, n, pos, &e)) > 0) {
    /* The array doubles when full: the 17th descriptor takes it from 16 entries to 32. */
    if (cnt == cap) {
      cap *= 2;
      QvfFmtEdit* m = realloc(ed, sizeof *ed * (size_t)cap);
      if (!m) {
        free(ed);
        return 0;
      }
      ed = m;
    }
    if (e.code == QVF_FMT_LPAREN) {
      /* rev is where the format continues when items are left at its end: the last group opened at
         depth 0. For the entries I, (, F, ), A it is 1, the index of the parenthesis, so the
         group's repeat count applies again. Inner groups don't change it, and without a group it
         stays 0. */
      if (depth == 0) open_at[0] = cnt;
      depth++;
    } else if (e.code == QVF_FMT_RPAREN) {
      depth--;
      /* An unmatched closing parenthesis leaves depth at -1, which the test after the loop turns
         into a failure. */
      if (depth < 0) break;
      if (depth == 0) rev = open_at[0];
    }
    ed[cnt++] = e;
  }
  /* The decoder returns 0 at the regular end and a negative position for a malformed string; a
     depth above 0 means a group was left open. */
  if (pos < 0 || depth != 0) {
    free(ed);
    return 0;
  }
  c->ed = ed;
  c->ned = cnt;
  c->rev = rev;
  return 1;
}

/* Looks the format up, encoding text formats; 0 with the statement
 * failed when it is not valid. */
static int fmt_setup(QvfStmt* st, const char* s, int32_t len, int text_form) {
  for (int i = 0; i < QVF_NCACHE; i++) {
    QvfFmtCache* c = &qvf_run.cache[i];
    /* The form is part of the key as well as the bytes, since text has to go through the encoder
       and an encoded string does not. The comparison uses the length, so the key needs no
       terminator. */
    if (c->ed && c->text_form == text_form && c->key_len == len && memcmp(c->key, s, (size_t)len) == 0) {
      /* Each hit counts one more user of the slot; fmt_release takes it off again when the
         statement ends. */
      c->in_use++;
      st->ed = c->ed, st->ned = c->ned, st->rev = c->rev;
      st->fmt_text = text_form;
      return 1;
    }
  }
  char* enc = NULL;
  if (text_form) {
    int nitems = 0, elen = 0;
    QvfFmtItem* items = NULL;
    /* note_error keeps the first code it sees, so a code left from an earlier format would make
       this one look wrong. */
    first_error_code = 0;
    int flags = QVF_FMT_ENCODE | ((st->flags & QVF_F_QCOUNT) ? QVF_FMT_QCOUNT : 0);
    int ok = QvfEncodeFmt(s, len, flags, note_error, &nitems, &items, &enc, &elen);
    /* Either sign is enough to reject the format: a zero result or an error reported through
       note_error. Code 1 is printed when nothing was reported. Offsets count from 0 and the
       message from 1, so offset 4 is shown as position 5. */
    if (!ok || first_error_code) {
      char d[96];
      snprintf(d, sizeof d, "format error %d at position %d", first_error_code ? first_error_code : 1,
               first_error_offset + 1);
      QvfFreeFmt(items, enc);
      qvf_fail(st, QVF_E_FORMAT, d);
      return 0;
    }
    /* The cache releases its strings with free, while the encoder's result goes back through
       QvfFreeFmt, hence the copy. The final zero is needed because decode_all measures the string
       with strlen. */
    char* copy = malloc((size_t)elen + 1);
    if (copy) memcpy(copy, enc, (size_t)elen), copy[elen] = 0;
    QvfFreeFmt(items, enc);
    enc = copy;
  } else {
    enc = malloc((size_t)len + 1);
    if (enc) memcpy(enc, s, (size_t)len), enc[len] = 0;
  }
  char* key = malloc((size_t)len + 1);
  if (!enc || !key) {
    free(enc), free(key);
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return 0;
  }
  memcpy(key, s, (size_t)len);
  /* in_use starts at 1 for the statement that is asking, so a nested statement can't replace the
     slot while this one runs. */
  QvfFmtCache nc = {key, len, text_form, enc, NULL, 0, 0, 1};
  if (!decode_all(&nc)) {
    free(enc), free(key);
    qvf_fail(st, QVF_E_FORMAT, "malformed encoded format");
    return 0;
  }
  /* a free slot, else one that no statement uses */
  int slot = -1;
  /* The search starts just after the slot filled last, so formats are replaced in turn. A slot in
     use must be passed over, because an active statement's ed points into its array. */
  for (int k = 0; k < QVF_NCACHE && slot < 0; k++) {
    int i = (qvf_run.cache_next + k) % QVF_NCACHE;
    if (!qvf_run.cache[i].ed || qvf_run.cache[i].in_use == 0) slot = i;
  }
  if (slot < 0) {
    /* every slot is in use by nested statements: keep this one aside */
    st->ed = nc.ed, st->ned = nc.ned, st->rev = nc.rev;
    free(enc), free(key); /* the items point into enc: copy needed */
    st->ed = NULL;
    qvf_fail(st, QVF_E_NO_MEMORY, "too many nested formats");
    free(nc.ed);
    return 0;
  }
  qvf_run.cache_next = (slot + 1) % QVF_NCACHE;
  QvfFmtCache* c = &qvf_run.cache[slot];
  /* What the slot held before is released here; for a slot not used so far these are null
     pointers, which free accepts. From here on the cache owns key, enc and ed. */
  free(c->key), free(c->enc), free(c->ed);
  *c = nc;
  st->ed = c->ed, st->ned = c->ned, st->rev = c->rev;
  st->fmt_text = text_form;
  return 1;
}

/* Sorts out the forms in which a format argument arrives: an encoded string that starts with "@",
   a block whose first word is 1, or else plain text up to its terminating zero. A null pointer or
   an empty string fails the statement. */
static int fmt_from_arg(QvfStmt* st, const void* format) {
  const unsigned char* f = format;
  if (!f || f[0] == 0) {
    qvf_fail(st, QVF_E_BAD_BLOCK, "no format");
    return 0;
  }
  const char* enc = NULL;
  if (f[0] == '@') {
    enc = (const char*)f;
  } else if (f[0] == 1 && f[1] == 0 && f[2] == 0 && f[3] == 0) {
    /* Layout of the block: b[1] is the address of a character value and b[2] its length; if b[1]
       is 0, b[2] is the address of a format string instead. b[3] and b[4] serve variable format
       expressions. */
    const int32_t* b = format;
    /* Frame and function table are kept in the statement, not in the cache: two statements may
       share one decoded format and still need different frames. */
    st->frame = b[3];
    st->vfe = (int32_t*)(intptr_t)b[4];
    if (b[1]) {
      if (b[2] < 0) {
        qvf_fail(st, QVF_E_BAD_BLOCK, NULL);
        return 0;
      }
      return fmt_setup(st, (const char*)(intptr_t)b[1], b[2], 1);
    }
    enc = (const char*)(intptr_t)b[2];
    if (!enc) {
      qvf_fail(st, QVF_E_BAD_BLOCK, NULL);
      return 0;
    }
  } else {
    return fmt_setup(st, (const char*)f, (int32_t)strlen((const char*)f), 1);
  }
  /* an encoded literal, possibly behind its 16-bit length */
  if (enc[0] != '@' && enc[0] && enc[1] && enc[2] == '@') enc += 2;
  /* A block may also lead to a string that isn't encoded; it is then handled as text. */
  if (enc[0] != '@') {
    return fmt_setup(st, enc, (int32_t)strlen(enc), 1);
  }
  return fmt_setup(st, enc, (int32_t)strlen(enc), 0);
}

typedef int32_t (*VfeFn)(int32_t);

/* Yields the number in a descriptor's field: a constant, the result of a variable format
   expression, or dflt when the field is absent. On failure dflt comes back too, so a caller that
   goes on to use the value has to look at st->status. */
int32_t qvf_fmt_num(QvfStmt* st, const QvfFmtNum* n, int32_t dflt) {
  if (n->kind == QVF_NUM_CONST) return n->value;
  if (n->kind == QVF_NUM_VFE) {
    if (!st->vfe || n->value < 1) {
      qvf_fail(st, QVF_E_FORMAT, "variable format expression without its function");
      return dflt;
    }
    /* Expressions are numbered from 1 and the table from 0: number 2 calls vfe[1]. The function
       runs anew each time the field is evaluated, and its result may be zero or negative, which
       the callers have to allow for. */
    VfeFn fn = (VfeFn)(intptr_t)st->vfe[n->value - 1];
    if (!fn) {
      qvf_fail(st, QVF_E_FORMAT, "variable format expression without its function");
      return dflt;
    }
    return fn(st->frame);
  }
  return dflt;
}

/* ---- records ---- */

int qvf_put(QvfStmt* st, const char* s, int32_t n) {
  /* The sum is taken in 64 bits so that a position near the limit can't wrap before it is compared
     with QVF_MAX_RECORD. */
  int64_t end = (int64_t)st->pos + n;
  if (end > QVF_MAX_RECORD || !qvf_buf_reserve(&st->rec, (int32_t)end + 1)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return 0;
  }
  /* X, TR and T merely move pos, so a gap is filled here, when something is written beyond it.
     With len 3, pos 5 and n 2, bytes 3 and 4 become blanks, the text goes to 5 and 6, and len
     becomes 7. If pos lies before len, the old characters are overwritten and len may stay. */
  if (st->pos > st->rec.len) memset(st->rec.p + st->rec.len, ' ', (size_t)(st->pos - st->rec.len));
  memcpy(st->rec.p + st->pos, s, (size_t)n);
  st->pos += n;
  if (st->pos > st->rec.len) st->rec.len = st->pos;
  st->rec_started = 1;
  return 1;
}

/* Like qvf_put with blanks as the text, so it overwrites what is there, unlike the X descriptor.
   It leaves rec_started alone, and a count of zero or less succeeds without a change. */
int qvf_put_blanks(QvfStmt* st, int32_t n) {
  if (n <= 0) return 1;
  int64_t end = (int64_t)st->pos + n;
  if (end > QVF_MAX_RECORD || !qvf_buf_reserve(&st->rec, (int32_t)end + 1)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return 0;
  }
  if (st->pos > st->rec.len) memset(st->rec.p + st->rec.len, ' ', (size_t)(st->pos - st->rec.len));
  memset(st->rec.p + st->pos, ' ', (size_t)n);
  st->pos += n;
  if (st->pos > st->rec.len) st->rec.len = st->pos;
  return 1;
}

/* Lends the next w characters of the input record. *s points either straight into the record or,
   for a padded field, into scratch, so it must be used before scratch or the record changes. On 0
   the statement has failed and *s isn't set. */
int qvf_field(QvfStmt* st, int32_t w, const char** s) {
  if (w < 0) w = 0;
  int32_t avail = st->rec.len - st->pos;
  if (avail < 0) avail = 0;
  if (avail >= w) {
    *s = st->rec.p + st->pos;
    st->pos += w;
    st->size_count += w;
    return 1;
  }
  /* An internal file has no unit, and its short records are padded. */
  int pad_no = st->u && st->u->pad_no;
  if (pad_no) {
    /* Under PAD='NO' a short record gives the item nothing: nonadvancing
     * input ends with the end-of-record condition, other input is in
     * error. */
    if (st->nonadv) {
      st->pos = st->rec.len;
      qvf_fail(st, QVF_E_EOR, NULL);
    } else {
      qvf_fail(st, QVF_E_SHORT_RECORD, NULL);
    }
    return 0;
  }
  if (!qvf_buf_reserve(&st->scratch, w + 1)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return 0;
  }
  if (avail) memcpy(st->scratch.p, st->rec.p + st->pos, (size_t)avail);
  memset(st->scratch.p + avail, ' ', (size_t)(w - avail));
  /* The position moves by the full width but the SIZE count just by the characters that were
     there. In a record of 10 with pos 8 and w 5, two characters and three blanks are lent, pos
     becomes 13 and size_count grows by 2. */
  st->pos += w;
  st->size_count += avail;
  /* The end-of-record condition is held back so that the item still gets its padded value;
     read_one raises it after the store. */
  if (st->nonadv) st->pending_eor = 1;
  *s = st->scratch.p;
  return 1;
}

/* ---- the format interpreter ---- */

static int is_data_edit(int code) {
  /* These are the codes at which fmt_next stops and hands the descriptor to an item. A data edit
     code not listed here would reach the control switch there and be passed over without a word. */
  switch (code) {
  case QVF_FMT_I: case QVF_FMT_B: case QVF_FMT_O: case QVF_FMT_Z: case QVF_FMT_D: case QVF_FMT_QREAL:
  case QVF_FMT_F: case QVF_FMT_E: case QVF_FMT_EN: case QVF_FMT_ES: case QVF_FMT_G: case QVF_FMT_L:
  case QVF_FMT_A: case QVF_FMT_QCOUNT_ITEM:
    return 1;
  default:
    return 0;
  }
}

/* The escape option: backslash sequences in the strings of a format
 * given as text stand for control characters. */
static int unescape(char* s, int n) {
  /* Works in place: j never runs ahead of i, so no unread character is overwritten. The new length
     is returned because the text may now hold a zero byte. A backslash in the last position has
     nothing after it and is kept. */
  int j = 0;
  for (int i = 0; i < n; i++) {
    char c = s[i];
    if (c == '\\' && i + 1 < n) {
      c = s[++i];
      switch (c) {
      case 'n': c = '\n'; break;
      case 't': c = '\t'; break;
      case 'b': c = '\b'; break;
      case 'f': c = '\f'; break;
      case 'v': c = '\v'; break;
      case 'r': c = '\r'; break;
      case '0': c = '\0'; break;
      default: break; /* \\, \', \" and any other: the character */
      }
    }
    s[j++] = c;
  }
  return j;
}

/* Both record routines return 0 for success; this turns that into 1 for success, in the direction
   of the statement. */
static int next_record(QvfStmt* st) {
  if (st->write) return qvf_end_record(st) == 0;
  return qvf_read_record(st) == 0;
}

/* Runs the format up to the next data edit descriptor and returns it; with
 * for_item 0 (the end of the statement) it stops before a data edit
 * descriptor, at ":" or at the end of the format. */
static const QvfFmtEdit* fmt_next(QvfStmt* st, int for_item) {
  int guard = 0;
  for (;;) {
    if (st->status != RC_OK) return NULL;
    if (st->fi >= st->ned) {
      if (!for_item) return NULL;
      /* Items are left but the part of the format just run had no data edit descriptor, so going
         round again could not serve them. had_data is cleared at each return to rev for this test;
         without it such a format would loop without end. */
      if (!st->had_data) {
        qvf_fail(st, QVF_E_NO_DATA_EDIT, NULL);
        return NULL;
      }
      if (++guard > 2) {
        qvf_fail(st, QVF_E_NO_DATA_EDIT, NULL);
        return NULL;
      }
      /* Going back in the format always starts a new record. With the entries I, (, F, ) a third
         item begins a record and is edited by F again. */
      if (!next_record(st)) return NULL;
      st->fi = st->rev;
      st->gdepth = 0;
      st->had_data = 0;
      continue;
    }
    const QvfFmtEdit* e = &st->ed[st->fi];
    if (is_data_edit(e->code)) {
      if (!for_item) return NULL;
      /* rep_left carries a repeat count from one item to the next. For 3I5 the first call sets 3
         and leaves 2, with fi still on the descriptor; the third call reaches 0 and moves fi on. A
         count of zero or less skips the descriptor. */
      if (st->rep_left == 0) {
        int32_t r = qvf_fmt_num(st, &e->repeat, 1);
        if (r <= 0) {
          st->fi++;
          continue;
        }
        st->rep_left = r;
      }
      if (--st->rep_left == 0) st->fi++;
      st->had_data = 1;
      return e;
    }
    /* Stepping on before the switch makes the start saved for a group its first inner entry, not
       the parenthesis, which would open the group again. */
    st->fi++;
    switch (e->code) {
    case QVF_FMT_LPAREN: {
      int32_t r = qvf_fmt_num(st, &e->repeat, 1);
      if (r <= 0) { /* skip the group */
        /* Entries are passed over up to the matching parenthesis, counting inner groups on the
           way, and nothing in them is evaluated. */
        int depth = 1;
        while (st->fi < st->ned && depth) {
          if (st->ed[st->fi].code == QVF_FMT_LPAREN) depth++;
          else if (st->ed[st->fi].code == QVF_FMT_RPAREN) depth--;
          st->fi++;
        }
        break;
      }
      if (st->gdepth >= 64) {
        qvf_fail(st, QVF_E_FORMAT, "groups nested too deeply");
        return NULL;
      }
      st->gstack_start[st->gdepth] = st->fi;
      st->gstack_count[st->gdepth] = r;
      st->gdepth++;
      break;
    }
    case QVF_FMT_RPAREN:
      if (st->gdepth > 0) {
        /* The count includes the pass just finished. For 2(...) the first closing parenthesis
           lowers it to 1 and goes back; the second lowers it to 0 and removes the group from the
           stack. */
        if (--st->gstack_count[st->gdepth - 1] > 0) st->fi = st->gstack_start[st->gdepth - 1];
        else st->gdepth--;
      }
      break;
    case QVF_FMT_COLON:
      if (!for_item) return NULL;
      break;
    case QVF_FMT_SLASH: {
      int32_t r = qvf_fmt_num(st, &e->repeat, 1);
      for (int32_t i = 0; i < r; i++)
        if (!next_record(st)) return NULL;
      break;
    }
    case QVF_FMT_STRING:
    case QVF_FMT_H: {
      if (!st->write) {
        qvf_fail(st, QVF_E_STRING_WRITE, NULL);
        return NULL;
      }
      int32_t r = qvf_fmt_num(st, &e->repeat, 1);
      if (!qvf_buf_reserve(&st->scratch, (int64_t)e->length + 1)) {
        qvf_fail(st, QVF_E_NO_MEMORY, NULL);
        return NULL;
      }
      int n = QvfFmtLiteral(e, st->scratch.p);
      /* Escapes are replaced in formats that came as text, not in encoded ones. The text is put
         into scratch anew each time the descriptor is met, so the stored format is not altered. */
      if (st->fmt_text && (st->flags & QVF_F_ESCAPE)) n = unescape(st->scratch.p, n);
      for (int32_t i = 0; i < r; i++)
        if (!qvf_put(st, st->scratch.p, n)) return NULL;
      break;
    }
    /* A position past the longest record a buffer holds is a format
     * error, never a silent move to some other column. */
    case QVF_FMT_X:
    case QVF_FMT_TR: {
      int32_t n = qvf_fmt_num(st, &e->f[0], 1);
      if (n > 0 && (int64_t)st->pos + n >= QVF_MAX_RECORD) {
        qvf_fail(st, QVF_E_FORMAT, "position beyond the longest record");
        return NULL;
      }
      /* Nothing is written here; a record being written gets its blanks from qvf_put once text
         follows. */
      if (n > 0) st->pos += n;
      break;
    }
    case QVF_FMT_T: {
      int32_t n = qvf_fmt_num(st, &e->f[0], 1);
      if (n >= QVF_MAX_RECORD) {
        qvf_fail(st, QVF_E_FORMAT, "position beyond the longest record");
        return NULL;
      }
      /* Columns count from 1 and pos from 0, so T1 gives pos 0. A column below 1 leaves the
         position alone. */
      if (n >= 1) st->pos = n - 1;
      break;
    }
    case QVF_FMT_TL: {
      int32_t n = qvf_fmt_num(st, &e->f[0], 1);
      /* A move past the left edge stops there: at pos 3, TL5 gives 0 and TL2 gives 1. */
      st->pos = n > st->pos ? 0 : st->pos - n;
      break;
    }
    case QVF_FMT_BN: st->blank_zero = 0; break;
    case QVF_FMT_BZ: st->blank_zero = 1; break;
    /* The scale factor, like the sign and blank settings, holds for the items that follow until it
       is changed; going back to rev doesn't reset it. */
    case QVF_FMT_P: st->scale = qvf_fmt_num(st, &e->f[0], 0); break;
    case QVF_FMT_S:
    case QVF_FMT_SS: st->plus = 0; break;
    case QVF_FMT_SP: st->plus = 1; break;
    /* Has no effect until _qvfEndIO, which then leaves an external output record open as for a
       nonadvancing WRITE. */
    case QVF_FMT_DOLLAR: st->dollar = 1; break;
    default: break;
    }
  }
}

/* ---- element values ---- */

int64_t qvf_load_int(const void* a, int32_t size) {
  /* Sign-extends the element to 64 bits. Copying with memcpy allows for elements at odd addresses;
     a size other than 1, 2 or 8 is read as 4 bytes. */
  switch (size) {
  case 1: return *(const int8_t*)a;
  case 2: { int16_t v; memcpy(&v, a, 2); return v; }
  case 8: { int64_t v; memcpy(&v, a, 8); return v; }
  default: { int32_t v; memcpy(&v, a, 4); return v; }
  }
}

/* Limits handed to qvf_text_to_int, so that an input value too large for its item is refused
   before qvf_store_int cuts it to size. */
static void int_range(int32_t size, int64_t* lo, int64_t* hi) {
  switch (size) {
  case 1: *lo = INT8_MIN, *hi = INT8_MAX; break;
  case 2: *lo = INT16_MIN, *hi = INT16_MAX; break;
  case 8: *lo = INT64_MIN, *hi = INT64_MAX; break;
  default: *lo = INT32_MIN, *hi = INT32_MAX; break;
  }
}

/* Stores the low bytes of v without a range check. st is not used, which is why qvf_store_logical
   may pass NULL. */
int qvf_store_int(QvfStmt* st, void* a, int32_t size, int64_t v) {
  (void)st;
  switch (size) {
  case 1: { int8_t x = (int8_t)v; memcpy(a, &x, 1); break; }
  case 2: { int16_t x = (int16_t)v; memcpy(a, &x, 2); break; }
  case 8: memcpy(a, &v, 8); break;
  default: { int32_t x = (int32_t)v; memcpy(a, &x, 4); break; }
  }
  return 1;
}

long double qvf_load_real(const void* a, int32_t size) {
  if (size == 4) { float v; memcpy(&v, a, 4); return v; }
  /* A 16-byte real is a pair of doubles whose sum is the value. */
  if (size == 16) { double v[2]; memcpy(v, a, 16); return (long double)v[0] + v[1]; }
  double v;
  memcpy(&v, a, 8);
  return v;
}

void qvf_store_logical(void* a, int32_t size, int v) { qvf_store_int(NULL, a, size, v ? 1 : 0); }

/* Character assignment: a longer source is cut on the right, a shorter one filled with blanks.
   "AB" into a length of 5 gives "AB" and three blanks. */
void qvf_char_store(char* a, int32_t len, const char* s, int32_t n) {
  if (n >= len) memcpy(a, s, (size_t)len);
  else {
    memcpy(a, s, (size_t)n);
    memset(a + n, ' ', (size_t)(len - n));
  }
}

static int real_kind(int32_t size) { return size == 4 ? 4 : size == 16 ? 16 : 8; }

/* ---- formatted items ---- */

static int default_width(int code, int32_t size) {
  switch (code) {
  case QVF_FMT_I: return size == 1 ? 7 : size == 2 ? 7 : size == 8 ? 23 : 12;
  case QVF_FMT_L: return 2;
  case QVF_FMT_B: return size * 8 + 1;
  case QVF_FMT_O: return size * 3 + 2;
  case QVF_FMT_Z: return size * 2 + 1;
  default: return size == 4 ? 15 : size == 16 ? 44 : 25;
  }
}

static void put_field(QvfStmt* st, char* field, int32_t w) { qvf_put(st, field, w); }

/* Makes room for a field of w characters in scratch. The same buffer serves the strings of the
   format, so the field has to be put into the record before the format runs on. The upper limit
   keeps w + 1 from overflowing. */
static char* field_buf(QvfStmt* st, int32_t w) {
  if (w < 0 || w > 0x3ffffff0 || !qvf_buf_reserve(&st->scratch, w + 1)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return NULL;
  }
  return st->scratch.p;
}

/* Writes one element with the next data edit descriptor. cls is 0 integer, 1 logical, 2 character,
   3 byte or 4 real; fmt_item splits complex values beforehand. A pair of code and class that
   doesn't fit leaves the switch by break and ends in the type error at the bottom. */
static void write_one(QvfStmt* st, int cls, const char* a, int32_t size, int32_t len) {
  const QvfFmtEdit* e = fmt_next(st, 1);
  if (!e) return;
  int code = e->code;
  int intlog = (st->flags & QVF_F_INTLOG) != 0;
  /* G takes the editing of the item's type and stays G for reals. With QVF_F_GEDIT77 it isn't
     translated, so that just the real classes accept it. */
  if (code == QVF_FMT_G && !(st->flags & QVF_F_GEDIT77)) {
    if (cls == 0 || cls == 3) code = QVF_FMT_I;
    else if (cls == 1) code = QVF_FMT_L;
    else if (cls == 2) code = QVF_FMT_A;
  }
  if (code == QVF_FMT_QREAL) code = QVF_FMT_E;
  int32_t w = qvf_fmt_num(st, &e->f[0], code == QVF_FMT_A ? (cls == 2 ? len : size) : default_width(code, size));
  /* fmt_next has returned a descriptor, but the width may come from an expression that failed. */
  if (st->status) return;
  if (w < 0) w = 0;
  char* field = field_buf(st, w);
  if (!field) return;
  switch (code) {
  case QVF_FMT_I:
    if (cls == 0 || cls == 3 || (cls == 1 && intlog)) {
      int32_t m = qvf_fmt_num(st, &e->f[1], 1);
      qvf_edit_int(field, w, m, cls == 1 ? (qvf_load_int(a, size) & 1) : qvf_load_int(a, size), st->plus);
      put_field(st, field, w);
      return;
    }
    break;
  case QVF_FMT_B:
  case QVF_FMT_O:
  case QVF_FMT_Z: {
    if (cls == 2 || size > 8) break;
    /* The item's bytes are shown as they are, whatever its type, so a real can be written with Z.
       Clearing v first gives zero upper digits to items shorter than 8 bytes. */
    uint64_t v = 0;
    memcpy(&v, a, (size_t)size);
    int base = code == QVF_FMT_B ? 2 : code == QVF_FMT_O ? 8 : 16;
    int32_t m = qvf_fmt_num(st, &e->f[1], 1);
    if (st->flags & QVF_F_OLDBOZ) {
      /* every digit of the item's storage, the rightmost w when they do
       * not fit */
      int bits = size * 8, per = base == 2 ? 1 : base == 8 ? 3 : 4;
      /* Digits needed for all bits, rounded up: a 2-byte item in octal has (16 + 2) / 3 = 6. With
         w 4 the last four are put, with w 8 two blanks and all six. The minimum digit count m has
         no part in this form. */
      int32_t all = (bits + per - 1) / per;
      char* t = malloc((size_t)all + 2);
      if (!t) break;
      qvf_edit_boz(t, all, all, v, base);
      if (all >= w) put_field(st, t + (all - w), w);
      else {
        qvf_put_blanks(st, w - all);
        qvf_put(st, t, all);
      }
      free(t);
      return;
    }
    qvf_edit_boz(field, w, m, v, base);
    put_field(st, field, w);
    return;
  }
  case QVF_FMT_F:
  case QVF_FMT_E:
  case QVF_FMT_D:
  case QVF_FMT_ES:
  case QVF_FMT_EN:
  case QVF_FMT_G:
    if (cls == 4 || cls == 5) {
      QvfRealFmt f;
      f.code = code;
      f.w = w;
      f.d = qvf_fmt_num(st, &e->f[1], size == 4 ? 7 : 16);
      /* -1 tells qvf_edit_real that the descriptor names no exponent width. */
      f.e = e->f[2].kind == QVF_NUM_ABSENT ? -1 : qvf_fmt_num(st, &e->f[2], 2);
      f.scale = st->scale;
      f.plus = st->plus;
      f.noleadzero = (st->flags & QVF_F_NOLEADZERO) != 0;
      f.gedit77 = (st->flags & QVF_F_GEDIT77) != 0;
      if (f.d < 0) f.d = 0;
      qvf_edit_real(field, &f, qvf_load_real(a, size), real_kind(size));
      put_field(st, field, w);
      return;
    }
    break;
  case QVF_FMT_L:
    if (cls == 1 || (intlog && (cls == 0 || cls == 3))) {
      /* A logical is judged by its lowest bit, but an integer edited with L is true for any value
         other than zero. */
      int v = cls == 1 ? (int)(qvf_load_int(a, size) & 1) : qvf_load_int(a, size) != 0;
      if (w > 0) {
        memset(field, ' ', (size_t)w);
        field[w - 1] = v ? 'T' : 'F';
      }
      put_field(st, field, w);
      return;
    }
    break;
  case QVF_FMT_A: {
    int32_t n = cls == 2 ? len : size;
    /* A wide field puts the text at the right, a narrow one keeps the leftmost characters: "ABC"
       gives two blanks and "ABC" for w 5, and "AB" for w 2. */
    if (w > n) {
      qvf_put_blanks(st, w - n);
      qvf_put(st, a, n);
    } else {
      qvf_put(st, a, w);
    }
    return;
  }
  case QVF_FMT_QCOUNT_ITEM:
    break;
  default:
    break;
  }
  qvf_fail(st, QVF_E_EDIT_TYPE, NULL);
}

/* Counterpart of write_one. Conversion problems are collected in err and reported once at the end,
   while qvf_field reports its own, so those paths return at once. */
static void read_one(QvfStmt* st, int cls, char* a, int32_t size, int32_t len) {
  const QvfFmtEdit* e = fmt_next(st, 1);
  if (!e) return;
  int code = e->code;
  int intlog = (st->flags & QVF_F_INTLOG) != 0;
  if (code == QVF_FMT_G) {
    if (cls == 0 || cls == 3) code = QVF_FMT_I;
    else if (cls == 1) code = QVF_FMT_L;
    else if (cls == 2) code = QVF_FMT_A;
  }
  if (code == QVF_FMT_QCOUNT_ITEM) {
    if (cls == 0 || cls == 3) {
      /* The number of characters left in the record, without consuming them. The position may lie
         beyond the end after X or T, and then the count is 0. */
      int32_t left = st->rec.len - st->pos;
      qvf_store_int(st, a, size, left > 0 ? left : 0);
      return;
    }
    qvf_fail(st, QVF_E_EDIT_TYPE, NULL);
    return;
  }
  int32_t w = qvf_fmt_num(st, &e->f[0], code == QVF_FMT_A ? (cls == 2 ? len : size) : default_width(code, size));
  if (st->status) return;
  const char* s;
  int bz = st->blank_zero;
  int err = 0;
  switch (code) {
  case QVF_FMT_I:
    if (cls == 0 || cls == 3 || (cls == 1 && intlog)) {
      if (!qvf_field(st, w, &s)) return;
      int64_t lo, hi, v = 0;
      int_range(size, &lo, &hi);
      err = qvf_text_to_int(s, w, bz, lo, hi, &v);
      /* On an error the item keeps its old value. */
      if (!err) qvf_store_int(st, a, size, cls == 1 ? v != 0 : v);
      break;
    }
    err = QVF_E_EDIT_TYPE;
    break;
  case QVF_FMT_B:
  case QVF_FMT_O:
  case QVF_FMT_Z: {
    if (cls == 2 || size > 8) {
      err = QVF_E_EDIT_TYPE;
      break;
    }
    if (!qvf_field(st, w, &s)) return;
    uint64_t v = 0;
    err = qvf_text_to_boz(s, w, code == QVF_FMT_B ? 2 : code == QVF_FMT_O ? 8 : 16, size, &v);
    if (!err) memcpy(a, &v, (size_t)size);
    break;
  }
  case QVF_FMT_F:
  case QVF_FMT_E:
  case QVF_FMT_D:
  case QVF_FMT_ES:
  case QVF_FMT_EN:
  case QVF_FMT_G:
  case QVF_FMT_QREAL:
    if (cls == 4 || cls == 5) {
      if (!qvf_field(st, w, &s)) return;
      int32_t d = qvf_fmt_num(st, &e->f[1], 0);
      err = qvf_text_to_real(s, w, real_kind(size), d, st->scale, bz, 0, a);
      break;
    }
    err = QVF_E_EDIT_TYPE;
    break;
  case QVF_FMT_L:
    if (cls == 1 || (intlog && (cls == 0 || cls == 3))) {
      if (!qvf_field(st, w, &s)) return;
      int32_t i = 0;
      while (i < w && s[i] == ' ') i++;
      /* Leading blanks and one period are passed over and a single letter decides, so T, .TRUE.
         and false all work and the rest of the field is ignored. A blank field is an error. */
      if (i < w && s[i] == '.') i++;
      if (i < w && (s[i] == 'T' || s[i] == 't')) qvf_store_logical(a, size, 1);
      else if (i < w && (s[i] == 'F' || s[i] == 'f')) qvf_store_logical(a, size, 0);
      else err = QVF_E_BAD_LOGICAL;
      break;
    }
    err = QVF_E_EDIT_TYPE;
    break;
  case QVF_FMT_A: {
    int32_t n = cls == 2 ? len : size;
    if (!qvf_field(st, w, &s)) return;
    /* A field wider than the item gives its rightmost characters: "ABCDE" read with w 5 into a
       length of 3 stores "CDE". A narrower one is stored at the left and filled with blanks. */
    if (w >= n) memcpy(a, s + (w - n), (size_t)n);
    else qvf_char_store(a, n, s, w);
    break;
  }
  default:
    err = QVF_E_EDIT_TYPE;
    break;
  }
  /* A conversion error takes precedence; the delayed end of record from qvf_field is raised after
     the item has its value. */
  if (err) qvf_fail(st, err, NULL);
  else if (st->pending_eor) qvf_fail(st, QVF_E_EOR, NULL);
}

/* The handle is the statement's address as a 32-bit number, so addresses must fit in 32 bits.
   Handle 0 becomes NULL. */
static QvfStmt* handle_stmt(int32_t h) { return (QvfStmt*)(intptr_t)h; }

/* The elements of an item: class, stride and count. */
static int item_shape(QvfStmt* st, int32_t bytes, int32_t size, int32_t cls_word, int32_t len, int array,
                      int* cls, int32_t* stride, int32_t* count, int32_t* clen, const int32_t** desc) {
  *cls = cls_word & 0xff;
  *desc = NULL;
  if ((uint32_t)cls_word & 0x40000000u) {
    /* bytes is the item's run-time descriptor: its elements are reached one
     * by one through their multipliers */
    const int32_t* d = (const int32_t*)(intptr_t)bytes;
    int64_t n = rtd_count(d);
    if (n < 0 || *cls > 5 || size <= 0 || RTD_LENGTH(d) < 0) {
      qvf_fail(st, QVF_E_BAD_ITEM, "descriptor");
      return 0;
    }
    *desc = d;
    *count = (int32_t)n;
    *clen = *cls == 2 ? RTD_LENGTH(d) : 0;
    *stride = 0;
    return 1;
  }
  if (*cls > 5 || size < 0 || bytes < 0) {
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return 0;
  }
  /* For a single character item bytes is its length; for an array the length is len, or size when
     len isn't positive. A complex element takes two parts of size bytes each. */
  if (*cls == 2) {
    *clen = array ? (len > 0 ? len : size) : bytes;
    *stride = *clen;
  } else {
    *clen = 0;
    *stride = *cls == 5 ? 2 * size : size;
  }
  /* A character item of length zero still counts as one element and so uses up a descriptor, while
     an array of such elements counts as empty. A single item of another class with no size is an
     error. */
  if (*stride <= 0) {
    *count = array ? 0 : 1;
    if (*cls == 2 && !array) return 1;
    if (array) return 1;
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return 0;
  }
  *count = array ? bytes / *stride : 1;
  return 1;
}

/* Common path of formatted items in both directions. Once the statement has failed, the remaining
   items do nothing and return the status, so the caller need not test after each one. */
static int32_t fmt_item(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls_word, int32_t len, int array,
                        int write) {
  QvfStmt* st = handle_stmt(h);
  if (!st) return RC_ERR;
  if (st->status != RC_OK) return st->status;
  /* The item must match how the statement was begun: formatted, and in the same direction. */
  if (st->fmtkind != 3 || st->write != write) {
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return st->status;
  }
  int cls;
  int32_t stride, count, clen;
  const int32_t* d;
  /* The top bit of the class word has the item treated as an array even when it comes through a
     scalar entry point. */
  if (!item_shape(st, bytes, size, cls_word, len, array || ((uint32_t)cls_word & 0x80000000u), &cls, &stride,
                  &count, &clen, &d))
    return st->status;
  for (int32_t i = 0; i < count && st->status == RC_OK; i++) {
    char* p = d ? (char*)a + rtd_offset(d, i) : (char*)a + (int64_t)i * stride;
    /* A complex value takes two descriptors, real part first, and they may differ: with F8.2,E12.4
       the parts are edited in different ways. */
    if (cls == 5) {
      if (write) {
        write_one(st, 4, p, size, 0);
        write_one(st, 4, p + size, size, 0);
      } else {
        read_one(st, 4, p, size, 0);
        read_one(st, 4, p + size, size, 0);
      }
    } else if (write) {
      write_one(st, cls, p, size, clen);
    } else {
      read_one(st, cls, p, size, clen);
    }
  }
  return st->status;
}

int32_t _qvfWriteFmt(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls) {
  return fmt_item(h, (void*)a, bytes, size, cls, 0, 0, 1);
}
int32_t _qvfWriteFmtArray(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len) {
  /* Class 6 has to leave here, since item_shape refuses classes above 5. */
  if ((cls & 0xff) == 6) return qvf_dt_array(h, QVF_DT_FMT, 1, (void*)a, bytes, size, cls);
  return fmt_item(h, (void*)a, bytes, size, cls, len, 1, 1);
}
int32_t _qvfReadFmt(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls) {
  return fmt_item(h, a, bytes, size, cls, 0, 0, 0);
}
int32_t _qvfReadFmtArray(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len) {
  if ((cls & 0xff) == 6) return qvf_dt_array(h, QVF_DT_FMT, 0, a, bytes, size, cls);
  return fmt_item(h, a, bytes, size, cls, len, 1, 0);
}

/* ---- list-directed items ---- */

static int32_t ld_item(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls_word, int32_t len, int array,
                       int write) {
  QvfStmt* st = handle_stmt(h);
  if (!st) return RC_ERR;
  if (st->status != RC_OK) return st->status;
  if (st->fmtkind != 1 || st->write != write) {
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return st->status;
  }
  int cls;
  int32_t stride, count, clen;
  const int32_t* d;
  if (!item_shape(st, bytes, size, cls_word, len, array, &cls, &stride, &count, &clen, &d)) return st->status;
  /* ld_slash ends the transfer without an error: the elements not yet reached, and those of later
     items, keep their values. */
  for (int32_t i = 0; i < count && st->status == RC_OK && !st->ld_slash; i++) {
    char* p = d ? (char*)a + rtd_offset(d, i) : (char*)a + (int64_t)i * stride;
    if (write) qvf_ld_write(st, cls, p, size, clen);
    else qvf_ld_read(st, cls, p, size, clen);
  }
  return st->status;
}

/* Defines an entry point with its class and direction built in. The last argument is const for
   writes and empty for reads, which need to store through the pointer. */
#define LD_SCALAR(name, cls, write, qual)                                              \
  int32_t name(int32_t h, qual void* a, int32_t bytes, int32_t size) {                  \
    return ld_item(h, (void*)a, bytes, size, cls, 0, 0, write);                        \
  }
LD_SCALAR(_qvfWriteLDInt, 0, 1, const)
LD_SCALAR(_qvfWriteLDLog, 1, 1, const)
LD_SCALAR(_qvfWriteLDChar, 2, 1, const)
LD_SCALAR(_qvfWriteLDByte, 3, 1, const)
LD_SCALAR(_qvfWriteLDReal, 4, 1, const)
LD_SCALAR(_qvfWriteLDCmplx, 5, 1, const)
LD_SCALAR(_qvfReadLDInt, 0, 0, )
LD_SCALAR(_qvfReadLDLog, 1, 0, )
LD_SCALAR(_qvfReadLDChar, 2, 0, )
LD_SCALAR(_qvfReadLDByte, 3, 0, )
LD_SCALAR(_qvfReadLDReal, 4, 0, )
LD_SCALAR(_qvfReadLDCmplx, 5, 0, )

int32_t _qvfWriteLDArray(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len) {
  if ((cls & 0xff) == 6) return qvf_dt_array(h, QVF_DT_LD, 1, (void*)a, bytes, size, cls);
  return ld_item(h, (void*)a, bytes, size, cls, len, 1, 1);
}
int32_t _qvfReadLDArray(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len) {
  if ((cls & 0xff) == 6) return qvf_dt_array(h, QVF_DT_LD, 0, a, bytes, size, cls);
  return ld_item(h, a, bytes, size, cls, len, 1, 0);
}

/* ---- begin and end ---- */

int32_t _qvfBeginIO(int32_t unit, int32_t mode, const int32_t* spec, int32_t flags, int32_t* iostat,
                    int32_t rec, const void* format) {
  /* A failure from here on doesn't return 0: the handle comes back with the status set, the items
     then do nothing, and _qvfEndIO must still be called to report the status and take the
     statement off the active list. 0 is returned just when no state could be allocated. */
  qvf_units_init();
  int write = ((mode >> 8) & 0xff) == 1;
  QvfStmt* st = qvf_stmt_new(write ? ST_WRITE : ST_READ);
  if (!st) {
    if (iostat) *iostat = QVF_E_NO_MEMORY;
    return 0;
  }
  st->write = write;
  /* The low byte of mode selects the transfer: 0 unformatted, 1 list-directed, 2 namelist, 3
     formatted. */
  st->fmtkind = mode & 0xff;
  st->internal = (mode & 0x800000) != 0;
  st->flags = (uint32_t)flags;
  st->iostat = iostat;
  st->ld_first = 1;
  /* 0 stands for no REC= at all, so a record number of zero or less is turned into -1 to be
     refused below as a bad record. */
  st->recno = (mode & 0x10000) ? (rec > 0 ? rec : -1) : 0;
  int advance_no = (flags & QVF_F_NONADV) != 0;
  if (spec && spec[0] == 1 && spec[1] > 0 && spec[1] < 1000) {
    for (int32_t i = 0; i < spec[1]; i++) {
      /* After the two header words each specifier takes three words: a code and two values. The
         third one starts at spec + 8. */
      const int32_t* e = spec + 2 + 3 * i;
      if (e[0] == 3) {
        /* ADVANCE= is given either as text, with address and length, or with address 0 and the
           value already known. */
        int c = e[1] ? QvfSpecValue((const char*)(intptr_t)e[1], e[2]) : e[2];
        if (c == QVF_SV_NO) advance_no = 1;
        else if (c != QVF_SV_YES) {
          qvf_fail(st, QVF_E_BAD_SPEC, "ADVANCE");
          return (int32_t)(intptr_t)st;
        }
      } else if (e[0] == 47) {
        st->size_var = (int32_t*)(intptr_t)e[1];
      } else if (e[0] == 32) {
        st->num_var = (int32_t*)(intptr_t)e[1];
      }
    }
  }
  if (st->internal) {
    /* For an internal file unit is not a number but the address of a block: base address, total
       size and record length. */
    const int32_t* b = (const int32_t*)(intptr_t)unit;
    st->unit_no = -1;
    if (!b) {
      qvf_fail(st, QVF_E_BAD_BLOCK, NULL);
      return (int32_t)(intptr_t)st;
    }
    st->ibase = (char*)(intptr_t)b[0];
    st->itotal = b[1];
    st->ireclen = b[2];
    if (st->ireclen == 0 && st->itotal != 0) {
      /* an array section: element 2 is its descriptor, element 1 the
       * address of its first element */
      const int32_t* d = (const int32_t*)(intptr_t)b[1];
      int64_t n = 1;
      int ok = d[2] >= 1 && d[2] <= 15 && d[1] > 0;
      for (int32_t k = 1; ok && k <= d[2]; k++) {
        int32_t ex = d[4 + 3 * (k - 1) + 1];
        if (ex < 0) ok = 0;
        /* Extents multiply to the number of records, 3 by 4 giving 12. Testing after each step
           keeps the 64-bit product from overflowing; an extent of 0 is valid and gives no records. */
        n *= ex;
        if (n > 0x7fffffff) ok = 0;
      }
      if (!ok || !st->ibase) {
        qvf_fail(st, QVF_E_BAD_BLOCK, "internal file descriptor");
        return (int32_t)(intptr_t)st;
      }
      st->idesc = d;
      st->ireclen = d[1];
      st->inrec = (int32_t)n;
    } else {
      if (st->itotal <= 0 || st->ireclen <= 0 || !st->ibase) {
        qvf_fail(st, QVF_E_BAD_BLOCK, "internal file");
        return (int32_t)(intptr_t)st;
      }
      /* Ensures at least one record. A total of 85 with records of 20 gives 4, and the last 5
         bytes are not used. */
      if (st->ireclen > st->itotal) st->ireclen = st->itotal;
      st->inrec = st->itotal / st->ireclen;
    }
  } else {
    st->unit_no = unit;
    /* Looked up before qvf_unit_get, which may connect the unit; afterwards a new connection
       couldn't be told from an old one. */
    QvfUnit* was = qvf_unit_find(unit);
    int fresh = !was || !was->connected;
    st->u = qvf_unit_get(st, unit, write);
    if (!st->u) return (int32_t)(intptr_t)st;
    /* a unit connected by this statement, or by a file-positioning
     * statement before it, takes its form */
    if ((fresh || st->u->form_open) && !st->u->is_std) st->u->unformatted = st->fmtkind == 0;
    st->u->form_open = 0;
    st->blank_zero = st->u->blank_zero;
    if (st->u->unformatted != (st->fmtkind == 0)) {
      qvf_fail(st, QVF_E_CONFLICT, st->fmtkind == 0 ? "unformatted transfer on a formatted file"
                                                    : "formatted transfer on an unformatted file");
      return (int32_t)(intptr_t)st;
    }
    /* Direct access needs a record number and takes neither list-directed, namelist nor
       nonadvancing transfer; sequential access must have no record number. */
    if (st->u->direct ? st->recno < 1 || st->fmtkind == 1 || st->fmtkind == 2 || advance_no : st->recno != 0) {
      qvf_fail(st, st->u->direct && st->recno < 1 ? QVF_E_BAD_REC : QVF_E_CONFLICT,
               !st->u->direct ? "REC= on a sequential file"
               : st->recno < 1 ? NULL
               : st->fmtkind != 3 ? "list-directed or namelist transfer on a direct-access file"
                                  : "nonadvancing transfer on a direct-access file");
      return (int32_t)(intptr_t)st;
    }
    if (write && !st->u->can_write) {
      qvf_fail(st, QVF_E_NO_WRITE, NULL);
      return (int32_t)(intptr_t)st;
    }
    if (!write && !st->u->can_read) {
      qvf_fail(st, QVF_E_NO_READ, NULL);
      return (int32_t)(intptr_t)st;
    }
    st->nonadv = advance_no && st->fmtkind == 3;
    if (st->fmtkind == 0) {
      qvf_ufmt_begin(st);
      return (int32_t)(intptr_t)st;
    }
  }
  /* The format is checked before the first record is read, so a READ with a bad format consumes no
     input. */
  if (st->fmtkind == 3 && !fmt_from_arg(st, format)) return (int32_t)(intptr_t)st;
  if (st->fmtkind == 2) st->nml = format;
  if (st->fmtkind < 1 || st->fmtkind > 3) {
    qvf_fail(st, QVF_E_NOT_SUPPORTED, NULL);
    return (int32_t)(intptr_t)st;
  }
  if (write) {
    if (!st->internal && !st->u->direct) {
      qvf_prepare_write(st->u);
      if (st->u->out_kept && st->u->rec.len > 0) {
        /* the characters of the record after the position that a
         * nonadvancing WRITE left: this statement may write over them */
        QvfBuf t = st->rec;
        /* The buffers are exchanged rather than copied, so each block of memory keeps exactly one
           owner and none is lost. */
        st->rec = st->u->rec;
        st->u->rec = t;
        st->u->rec.len = 0;
      }
    }
  } else if (!st->internal && st->u->rec_kept) {
    /* the rest of a record left by a nonadvancing READ */
    QvfBuf t = st->rec;
    st->rec = st->u->rec;
    st->u->rec = t;
    st->pos = st->u->rpos;
    st->u->rec_kept = 0;
    st->have_rec = 1;
  } else {
    /* The first record of a READ is fetched here, before any item. At the end of the file the
       statement is already marked when the handle is returned. */
    qvf_read_record(st);
  }
  return (int32_t)(intptr_t)st;
}

/* Completes the statement, stores the SIZE= and iostat results and releases the state. The handle
   must not be used afterwards, since the next statement may get the same state. */
int32_t _qvfEndIO(int32_t h) {
  QvfStmt* st = handle_stmt(h);
  if (!st) return RC_ERR;
  /* Runs what follows the last item's descriptor, such as closing strings and slashes, up to the
     next data edit descriptor, a colon or the end. */
  if (st->status == RC_OK && st->fmtkind == 3) fmt_next(st, 0);
  if (st->fmtkind == 2) {
    if (st->status == RC_OK) {
      if (st->write) qvf_nml_write(st, st->nml);
      else qvf_nml_read(st, st->nml);
    }
  } else if (st->fmtkind == 0 && !st->internal) {
    qvf_ufmt_end(st);
    if (st->num_var) *st->num_var = st->size_count;
  } else if (st->status == RC_OK) {
    if (st->write) {
      if ((st->nonadv || st->dollar) && !st->internal) {
        /* The record so far up to the position goes out; what lies after
         * the position (left there by T or TL) is kept for the next
         * statement, which goes on at the position. */
        QvfUnit* u = st->u;
        /* The position may have been moved past the text, as by a closing 3X; the blanks have to
           be real here because the next statement goes on after them. Without memory for them the
           position falls back to the end of the text. */
        if (st->pos > st->rec.len) {
          if (qvf_buf_reserve(&st->rec, st->pos + 1)) {
            memset(st->rec.p + st->rec.len, ' ', (size_t)(st->pos - st->rec.len));
            st->rec.len = st->pos;
          } else {
            st->pos = st->rec.len;
          }
        }
        /* With "ABCDEF" in the record and the position at 4, "ABCD" is written and "EF" goes to
           the unit's buffer for _qvfBeginIO to pick up. */
        int32_t out = st->pos < st->rec.len ? st->pos : st->rec.len;
        if (out) fwrite(st->rec.p, 1, (size_t)out, u->fp);
        u->rec.len = 0;
        if (out < st->rec.len && qvf_buf_reserve(&u->rec, st->rec.len - out)) {
          memcpy(u->rec.p, st->rec.p + out, (size_t)(st->rec.len - out));
          u->rec.len = st->rec.len - out;
        }
        u->out_kept = 1;
        /* A prompt without a line end would otherwise stay in the stream's buffer. */
        if (u->is_std) fflush(u->fp);
      } else {
        qvf_end_record(st);
      }
    } else if (st->nonadv && st->u) {
      /* The record and its position go to the unit, again by exchanging buffers, and the next READ
         on it continues there. */
      QvfBuf t = st->u->rec;
      st->u->rec = st->rec;
      st->rec = t;
      st->u->rpos = st->pos;
      st->u->rec_kept = 1;
    }
  }
  /* Stored whatever the status, so the count is also available after an end-of-record condition. */
  if (st->size_var) *st->size_var = st->size_count;
  int rc = qvf_finish(st);
  qvf_stmt_free(st);
  return rc;
}
