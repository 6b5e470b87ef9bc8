/* Internal declarations of the run-time library's I/O: units, the state of
 * one I/O statement, records, the format interpreter and the conditions.
 * The library runs on i386: an address fits the INTEGER*4 words of the
 * blocks the compiled code passes. */
#ifndef YF90_RUNTIME_QVFIO_H
#define YF90_RUNTIME_QVFIO_H
#include <stdint.h>
#include <stdio.h>

#include "runtime/fmt/qvffmt.h"
#include "runtime/io/qvfrt.h"

enum {
#define QVF_ERR(num, name, text) QVF_E_##name = num,
#include "runtime/io/qvferr.def"
#undef QVF_ERR
  QVF_E_LAST
};

/* Statement kinds (for messages). */
enum { ST_READ, ST_WRITE, ST_OPEN, ST_CLOSE, ST_INQUIRE, ST_BACKSPACE, ST_REWIND, ST_ENDFILE };

/* Return codes of the calls. */
enum { RC_OK = 0, RC_END = 1, RC_EOR = 2, RC_ERR = 3 };

/* Flags word bits. */
#define QVF_F_QCOUNT 0x1u
#define QVF_F_ESCAPE 0x4u
#define QVF_F_INTLOG 0x8u
#define QVF_F_OLDBOZ 0x20u
#define QVF_F_NOLEADZERO 0x40u
#define QVF_F_GEDIT77 0x80u
#define QVF_F_NONADV 0x100u
#define QVF_F_ERR 0x20000000u
#define QVF_F_END 0x40000000u
#define QVF_F_EOR 0x80000000u

typedef struct QvfBuf {
  char* p;
  int32_t len, cap;
} QvfBuf;
/* The most bytes a buffer (and so a formatted record) holds. */
#define QVF_MAX_RECORD 0x3fffffff
int qvf_buf_reserve(QvfBuf* b, int64_t need);

typedef struct QvfUnit {
  int32_t number;
  int connected;
  FILE* fp;
  char* iobuf;      /* the stream's buffer, freed after the stream closes */
  char* name;       /* file name as given (trailing blanks removed) */
  int unformatted;  /* FORM='UNFORMATTED' */
  int form_open;    /* connected without OPEN and no data moved yet: the
                       first transfer fixes the form */
  int direct;       /* ACCESS='DIRECT' */
  int can_read, can_write;
  int blank_zero, delim, pad_no; /* delim: QVF_SV_NONE, _APOSTROPHE, _QUOTE */
  int delim_given;  /* DELIM= was given (else NONE by default) */
  int32_t recl;
  int scratch, is_std;
  int last_write;   /* the last transfer wrote (sequential positioning) */
  int at_endfile;   /* positioned after the end of the file */
  int posmode;      /* what INQUIRE POSITION= says: the OPEN's POSITION=
                       (ASIS when not given), REWIND after a REWIND, ASIS
                       after a BACKSPACE; 0 for ASIS */
  /* A record kept between statements by nonadvancing input or output. */
  QvfBuf rec;
  int32_t rpos;
  int rec_kept;     /* input: rec holds the rest of a record */
  int out_kept;     /* output: rec holds a record not yet ended */
  int32_t nextrec;  /* direct access: the record after the last one moved */
  struct QvfUnit* next;
} QvfUnit;

/* One I/O statement in progress. */
typedef struct QvfStmt {
  int kind;
  int write, fmtkind, internal, nonadv, dollar;
  uint32_t flags;
  int32_t* iostat;
  int32_t* size_var;   /* SIZE= of a nonadvancing READ */
  int32_t size_count;
  int32_t* num_var;    /* NUM= of an unformatted transfer */
  int32_t recno;       /* REC= of a direct-access transfer, else 0 */
  const int32_t* nml;  /* the group table of a namelist transfer */
  QvfUnit* u;
  int32_t unit_no;
  char* fname;         /* file name for messages (owned) */
  int pending_eor;
  int status;          /* RC_ */
  int err;             /* condition number */
  /* the current record */
  QvfBuf rec;
  int32_t pos;         /* cursor */
  int have_rec;        /* input: a record has been read */
  /* a long unformatted sequential record moved straight between the items
   * and the file (qvfufmt.c): its marker's place, the data's start, the
   * bytes of it already in the file (output) */
  int ufmt_direct;
  long ufmt_head, ufmt_data;
  int64_t ufmt_done;
  int ufmt_cut;        /* the WRITE has yet to end the file after its record */
  int rec_started;     /* output: something belongs to the current record */
  /* internal file */
  char* ibase;
  int32_t itotal, ireclen, inext;
  const int32_t* idesc;  /* an internal file that is an array section: its
                            run-time descriptor (records are its elements) */
  int32_t inrec;
  /* editing modes */
  int scale, plus, blank_zero;
  /* format */
  QvfFmtEdit* ed;
  int32_t ned, fi, rep_left, rev, had_data;
  int gdepth;
  int32_t frame;
  int32_t* vfe;
  int fmt_text;        /* the format was given as text (encoded here) */
  /* list-directed */
  int ld_first, ld_char, ld_sep_before, ld_slash, ld_repeat, ld_null_rep, ld_eof;
  QvfBuf ld_val;
  int ld_val_null, ld_val_quoted;
  QvfBuf scratch;
  struct QvfStmt* outer;
  /* Last, since a new statement does not clear them: the format's group
   * stack (read only below gdepth) and the message of the first error
   * (set with the error). */
  int32_t gstack_start[64], gstack_count[64];
  char errtext[160];
} QvfStmt;

/* A format decoded once and kept for later statements (qvfxfer.c). */
typedef struct QvfFmtCache {
  char* key;       /* the text as given */
  int32_t key_len;
  int text_form;   /* key is format text (encoded here), else encoded */
  char* enc;       /* the encoded text, owned */
  QvfFmtEdit* ed;
  int32_t ned, rev;
  int in_use;      /* statements in progress that use it */
} QvfFmtCache;
#define QVF_NCACHE 16

/* The state of the library, all of it for the lifetime of the program's
 * run (qvfstate.c); qvf_run_reset ends the run's state and brings every
 * field back to its start value. */
typedef struct QvfRunState {
  QvfUnit* units;      /* every unit that was used, connected or not */
  QvfUnit* last_unit;  /* the unit found last (units are never freed) */
  int units_ready;     /* 0, 5 and 6 preconnected */
  QvfStmt* free_stmts; /* statement states for reuse */
  QvfStmt* active;     /* the statements in progress, innermost first */
  QvfFmtCache cache[QVF_NCACHE];
  int cache_next;
  int32_t argc;
  char** argv;
  int started;         /* the exit routine is registered */
} QvfRunState;
extern QvfRunState qvf_run;
void qvf_run_reset(void);

/* Units (qvfunit.c). */
/* Connects units 0, 5 and 6 on first use. */
void qvf_units_init(void);
QvfUnit* qvf_unit_find(int32_t number);
QvfUnit* qvf_unit_get(QvfStmt* st, int32_t number, int for_write); /* opens fort.N */
void qvf_flush_all(void);
void qvf_close_all(void);
int qvf_close_all_checked(void);
/* The address of record i (from 0) of an internal file, or null past its end. */
char* qvf_internal_record(QvfStmt* st, int32_t i);
int qvf_read_record(QvfStmt* st);   /* 0 ok, else condition set */
int qvf_end_record(QvfStmt* st);    /* writes the current output record */
void qvf_prepare_write(QvfUnit* u);
int qvf_prepare_write_uncut(QvfUnit* u);  /* the same; 1: the caller cuts the file after the record */
int32_t qvf_iocmd(int32_t unit, int32_t command, const int32_t* spec, uint32_t flags, int32_t* iostat);

/* Unformatted and direct-access records (qvfufmt.c). */
int qvf_ufmt_begin(QvfStmt* st);  /* after the unit is found and checked */
void qvf_ufmt_end(QvfStmt* st);
int qvf_ufmt_backspace(QvfStmt* st, QvfUnit* u);
void qvf_ufmt_abandon(QvfStmt* st);  /* a failed output record leaves no part in the file */
/* Direct access: record st->recno in or out, then st->recno goes on;
 * 0 ok, else the condition is set. */
int qvf_direct_read(QvfStmt* st);
int qvf_direct_write(QvfStmt* st, int pad);

/* Namelist transfers of a group by its table (qvfnml.c); 0 ok. */
int qvf_nml_write(QvfStmt* st, const int32_t* table);
int qvf_nml_read(QvfStmt* st, const int32_t* table);

/* Arrays of a derived type (qvfdt.c): the element-size argument of the
 * array item routines is then the type's table. */
enum { QVF_DT_LD, QVF_DT_FMT, QVF_DT_UFMT };
int32_t qvf_dt_array(int32_t h, int kind, int write, void* a, int32_t bytes, int32_t table, int32_t cls_word);
/* The element count of a derived-type component given by its descriptor D
 * at byte OFF of a type of TYPE_SIZE bytes; -1 when an element would lie
 * outside the type or D is not sound. */
int64_t qvf_component_span(const int32_t* d, int32_t off, int32_t type_size);

/* Conditions (qvfxfer.c). */
void qvf_fail(QvfStmt* st, int err, const char* detail);
int qvf_finish(QvfStmt* st);  /* reports or returns the statement's status */
const char* qvf_err_text(int err);
QvfStmt* qvf_stmt_new(int kind);
void qvf_stmt_free(QvfStmt* st);

/* Record output and input helpers (qvfxfer.c). */
int qvf_put(QvfStmt* st, const char* s, int32_t n);
int qvf_put_blanks(QvfStmt* st, int32_t n);
int qvf_field(QvfStmt* st, int32_t w, const char** s); /* input field of w characters */

/* Number editing (qvfnum.c).  Each writes a field of exactly w characters
 * into out (room for w + 1), asterisks when the value does not fit. */
typedef struct QvfRealFmt {
  int code;  /* QVF_FMT_F, _E, _D, _ES, _EN, _G */
  int32_t w, d, e;  /* e < 0: absent */
  int scale, plus, noleadzero, gedit77;
} QvfRealFmt;
int qvf_edit_real(char* out, const QvfRealFmt* f, long double x, int kind);
/* The list-directed form of a REAL of the kind (4, 8, 16), without
 * leading blanks when trim is set, else right-justified in its width. */
int qvf_ld_real(char* out, long double x, int kind, int trim);
int qvf_edit_int(char* out, int32_t w, int32_t m, int64_t v, int plus);
int qvf_edit_boz(char* out, int32_t w, int32_t m, uint64_t v, int base);
/* Text to number; 0 ok, else an error number.  A REAL mantissa of a
 * decimal point without digits is zero in a formatted field and an error
 * when point_needs_digit is set (a list-directed value). */
int qvf_text_to_real(const char* s, int32_t n, int kind, int implied_d, int scale, int blank_zero,
                     int point_needs_digit, void* out);
int qvf_text_to_int(const char* s, int32_t n, int blank_zero, int64_t lo, int64_t hi, int64_t* out);
int qvf_text_to_boz(const char* s, int32_t n, int base, int bytes, uint64_t* out);

/* Value of a possibly variable number of an edit descriptor. */
int32_t qvf_fmt_num(QvfStmt* st, const QvfFmtNum* n, int32_t dflt);

/* List-directed items (qvfld.c): one element of class 0-5. */
int qvf_ld_write(QvfStmt* st, int cls, const char* a, int32_t size, int32_t len);
int qvf_ld_read(QvfStmt* st, int cls, char* a, int32_t size, int32_t len);

/* Element values. */
int64_t qvf_load_int(const void* a, int32_t size);
int qvf_store_int(QvfStmt* st, void* a, int32_t size, int64_t v);
long double qvf_load_real(const void* a, int32_t size);
void qvf_store_logical(void* a, int32_t size, int v);
void qvf_char_store(char* a, int32_t len, const char* s, int32_t n);

#endif
