// The FORMAT step of the statement kinds: the specification of a FORMAT
// statement is put together again from its tokens, checked and encoded by
// the run-time library's format encoder, and replaced by the tokens the
// parser expects: FORMAT_SPECIFICATION_TK (the specification between
// apostrophes), CHAR_LITERAL_CONSTANT_TK (the encoded form) and, for each
// variable format expression, a COMMA_TK and the expression's tokens.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lexer/fmterr.h"
#include "lexer/lexint.h"
#include "runtime/fmt/qvffmt.h"

int32_t format_first_token = 0;
int32_t format_last_token = 0;

namespace {

constexpr size_t kLexemeLimit = 0xffff;

// Where the text of a specification token begins in the specification,
// and where the token stands in the source.
struct SPEC_PIECE {
  int32_t offset;
  SRC_POS pos;
};

// The source position of an offset of the specification: the last token
// that begins at or before it, moved along its line.
SRC_POS spec_position(const std::vector<SPEC_PIECE>& pieces, int32_t offset) {
  SRC_POS p = pieces.front().pos;
  p.end = p.start;
  for (size_t k = pieces.size(); k-- > 0;) {
    if (pieces[k].offset <= offset) {
      uint32_t w = pieces[k].pos.start;
      long col = (long)pos_column(w) + (offset - pieces[k].offset);
      if (col > 255) col = 1;
      p.start = p.end = make_pos(pos_line(w), (uint32_t)col);
      break;
    }
  }
  return p;
}

int encoder_flags() {
  int flags = QVF_FMT_ENCODE | QVF_FMT_VFE;
  if (file_options.qcount.value) flags |= QVF_FMT_QCOUNT;
  int32_t level = file_options.langlvl.value;
  if (level & 256)
    flags |= QVF_FMT_F77STD;
  else if (level & 1)
    flags |= QVF_FMT_F90STD | QVF_FMT_F90PURE;
  else if (level & 2)
    flags |= QVF_FMT_F90STD;
  return flags;
}

// Lexes one variable format expression, text[0 .. length), as Fortran:
// the current file's reader is pointed at a copy of the text for the
// time of the scan, with its first character at `at` in the source.
void lex_expression(const char* text, int32_t length, SRC_POS at) {
  SRC_FILE* f = src_top;
  if (!f) return;
  std::vector<unsigned char> copy((size_t)length + 3, 0);
  memcpy(copy.data(), text, (size_t)length);
  copy[(size_t)length] = 2;  // the end of the expression

  SRC_FILE saved;
  memcpy(&saved, f, offsetof(SRC_FILE, inline_buf));
  f->buf = copy.data();
  f->capacity = length + 1;
  f->cursor = copy.data();
  f->data_end = copy.data() + length + 1;
  f->at_eof = 1;
  f->line = (int32_t)pos_line(at.start);
  f->line_start = 0;
  f->line_start_col = (int32_t)pos_column(at.start);
  f->prev_line = f->line;
  f->prev_col = f->line_start_col;

  unsigned char* marker = copy.data() + length;
  scan.state = ST_BETWEEN;
  scan.token_start = nullptr;
  scan.char_context = 0;
  scan.holl_flag = 0;
  scan.flush = 1;
  scan.eos_marker = marker;
  scan_tokens();
  if (f->cursor != marker) {
    // Something in the text ended a statement early: finish at the end.
    f->cursor = marker;
    scan.state = ST_BETWEEN;
    scan.token_start = nullptr;
    scan_tokens();
  }
  scan.flush = 0;
  scan.eos_marker = nullptr;
  scan.state = ST_BETWEEN;
  scan.token_start = nullptr;
  scan.char_context = 0;
  scan.holl_flag = 0;
  if (lex_index > 0 && lex_tokens[lex_index - 1].code == EOS_SYMBOL_TK) lex_index -= 1;

  memcpy(f, &saved, offsetof(SRC_FILE, inline_buf));
}

}  // namespace

void format_statement_step(int32_t format_token) {
  const int32_t first = format_token + 1;
  int32_t eos = first;
  while (eos < lex_index && lex_tokens[eos].code != EOS_SYMBOL_TK) eos += 1;
  const int32_t last = eos - 1;
  if (last < first) return;

  // 1. The specification from the tokens' texts, between apostrophes.
  std::string spec = "'";
  std::vector<SPEC_PIECE> pieces;
  for (int32_t t = first; t <= last; ++t) {
    TOKEN_RECORD& r = lex_tokens[t];
    r.name = (int32_t)spec.size() - 1;
    pieces.push_back({r.name, r.pos});
    std::string text(lex_text + r.text, lexeme_length(r.text));
    int code = r.code;
    if ((code == CHAR_LITERAL_CONSTANT_TK || code == HOLLERITH_TK) && !text.empty()) {
      char d = text[0];
      spec += d;
      for (size_t k = 1; k + 1 < text.size(); ++k) {
        spec += text[k];
        if (text[k] == d) spec += d;
      }
      spec += d;
    } else if (code == KIND_PARAM_INT_TK || code == KIND_PARAM_NAME_TK) {
      bool literal_follows = t + 1 < lex_index && lex_tokens[t + 1].code == CHAR_LITERAL_CONSTANT_TK;
      spec += literal_follows ? text + "_" : "_" + text;
    } else {
      spec += text;
    }
  }
  spec += "'";

  // 2. The statement's end is kept; what scanning the specification as
  // Fortran reported does not count (the encoder reports its own errors).
  std::vector<TOKEN_RECORD> tail(lex_tokens + eos, lex_tokens + lex_index);
  if (tail.empty()) {
    TOKEN_RECORD e = lex_tokens[last];
    e.code = EOS_SYMBOL_TK;
    e.text = preset_text[EOS_SYMBOL_TK];
    e.name = 0;
    e.pos.start = e.pos.end;
    tail.push_back(e);
  }
  format_first_token = first;
  format_last_token = last;
  const uint32_t spec_start = lex_tokens[first].pos.start;
  const uint32_t spec_end = lex_tokens[last].pos.end;
  for (int i = 0; i < lex_queue_count; ++i) {
    LEX_MSG& m = lex_queue[i];
    if ((m.number == 3014 || m.number == 3001) && m.pos.start > spec_start && m.pos.start <= spec_end) m.number = 0;
  }

  // 3. The specification token in place of the specification's tokens.
  SRC_POS pos = lex_tokens[first].pos;
  pos.end = spec_end;
  lex_index = first;
  add_text_token(spec.data(), (int)spec.size(), FORMAT_SPECIFICATION_TK, &pos);

  // 4. The encoder checks the specification and encodes it.
  int count = 0, encoded_length = 0;
  QvfFmtItem* items = nullptr;
  char* encoded = nullptr;
  if (!QvfEncodeFmt(spec.data() + 1, (int)spec.size() - 2, encoder_flags(), format_error_callback, &count, &items,
                    &encoded, &encoded_length)) {
    count = 0;
    encoded_length = 0;
  }
  if (spec.size() > kLexemeLimit || (size_t)encoded_length > kLexemeLimit) {
    // The lexeme table cannot hold the text: the format is not kept.
    report_fmt_error(pos, 36, QVF_FMT_NONE, 0, 0, 0, 0, 0);
    count = 0;
    encoded_length = 0;
  }

  // 5. The encoded form.
  add_text_token(encoded ? encoded : "", encoded_length, CHAR_LITERAL_CONSTANT_TK, &pos);

  // 6. Each variable format expression: a comma and its tokens.
  const int32_t body = (int32_t)spec.size() - 2;
  for (int k = 0; k < count; ++k) {
    int32_t offset = items[k].offset;
    SRC_POS at = spec_position(pieces, offset < 0 ? 0 : offset);
    add_fixed_token(COMMA_TK, &at);
    int32_t length = items[k].length - 2;
    if (offset < 0 || offset > body) continue;
    if (length < 0) length = 0;
    if (offset + length > body) length = body - offset;
    lex_expression(spec.data() + 1 + offset, length, at);
  }
  QvfFreeFmt(items, encoded);

  // 7. The end of the statement again.
  for (const TOKEN_RECORD& r : tail) {
    int32_t i = new_token();
    lex_tokens[i] = r;
  }
}
