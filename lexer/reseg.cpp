// Fixed-form resegmentation.  Blanks mean nothing in fixed form, so the
// token scanner can only cut a statement where blanks happened to stand:
// keywords run into names (DO10I) and names into keywords.  After each
// fixed-form statement its tokens are regrouped as the statement's syntax
// needs: word tokens are joined (merge), a word that begins with an
// expected keyword is cut (split), numbers glued to names are separated,
// and kind parameters, BOZ constants and %VAL/%REF broken up by blanks or
// line ends are rebuilt.
#include <cstring>
#include <string>

#include "lexer/lexint.h"
#include "support/trace.h"

namespace {

// prefixes.def is included twice with these macros. Here it yields one array per table, closed by
// a null word, and the length is sizeof less the terminating NUL, so "do" gets 2.
#define PREFIX_TABLE_BEGIN(n) const KEYWORD_PREFIX kPrefix_##n[] = {
#define PREFIX_WORD(w) {w, (int)sizeof(w) - 1},
#define PREFIX_TABLE_END(n) {nullptr, 0}};
#include "lexer/prefixes.def"
#undef PREFIX_TABLE_BEGIN
#undef PREFIX_WORD
#undef PREFIX_TABLE_END

// The second inclusion lists the same arrays in the order of prefixes.def. keyword_prefix_table
// indexes this list by id, so the ids must follow that order.
const KEYWORD_PREFIX* const kPrefixTables[] = {
#define PREFIX_TABLE_BEGIN(n) kPrefix_##n,
#define PREFIX_WORD(w)
#define PREFIX_TABLE_END(n)
#include "lexer/prefixes.def"
#undef PREFIX_TABLE_BEGIN
#undef PREFIX_WORD
#undef PREFIX_TABLE_END
};

// Any index at or past lex_index reads as the end of the statement, so the walks can look one or
// two tokens ahead without a bounds test. Negative indexes are not caught.
inline int code_at(int32_t i) { return i < lex_index ? (int)lex_tokens[i].code : (int)EOS_SYMBOL_TK; }
inline bool name_like_at(int32_t i) { return i < lex_index && tk_name_like[lex_tokens[i].code]; }
inline int text_length(int32_t i) { return lexeme_length(lex_tokens[i].text); }
inline std::string text_of(int32_t i) { return std::string(lex_text + lex_tokens[i].text, (size_t)text_length(i)); }

// The whole token must match, not just its beginning, and letter case is ignored.
bool text_is(int32_t i, const char* word) {
  int n = (int)strlen(word);
  return i < lex_index && text_length(i) == n && compare_folded(lex_text + lex_tokens[i].text, word, n) == 0;
}

// A position moved by n columns on its line; a column outside 1 to 255 is
// recorded as 1, as every position is.
uint32_t move_column(uint32_t w, long n) {
  // For example column 10 moved by 3 gives 13, but column 254 moved by 3 gives 257 and is recorded
  // as 1. The line number is kept either way.
  long col = (long)pos_column(w) + n;
  if (col < 1 || col > 255) col = 1;
  return make_pos(pos_line(w), (uint32_t)col);
}

// Re-interns token i with the given text; returns the code interning gives.
int retext(int32_t i, const std::string& text, int code) {
  // The staging area is emptied first, so no token may be half staged when this runs. Only the
  // text offset of token i is replaced; the caller decides whether the returned code is stored as
  // well.
  lex_text_staged_end = lex_text_stage;
  stage_bytes(text.data(), (int32_t)text.size());
  int32_t n = lex_text_staged_end - lex_text_stage;
  int32_t off = 0;
  int result = intern_token_text(lex_text + lex_text_stage, (uint16_t)(n > 0xffff ? 0xffff : n), &off, (uint16_t)code);
  lex_tokens[i].text = off;
  return result;
}

// Reads the token without a bounds test, so callers must already know that token i exists.
bool is_boz_letter(int32_t i) { return text_length(i) == 1 && boz_token_code(lex_text[lex_tokens[i].text]) != 0; }

// Says what final_pass does when its parenthesis depth comes back to 0. FP_IF looks for THEN and
// regroups the rest as a statement, FP_WHERE only regroups the rest, and FP_ELSEIF looks for THEN
// and continues the same pass. final_kind does not return FP_ELSEIF; by_keyword passes it
// directly.
enum FinalKind { FP_NONE, FP_IF, FP_ELSEIF, FP_WHERE };

FinalKind final_kind(int code) {
  if (code == IF_TK) return FP_IF;
  if (code == WHERE_TK) return FP_WHERE;
  return FP_NONE;
}

// Declared ahead because regroup, by_keyword and final_pass call each other: the statement after
// an IF condition goes through all of them again.
int32_t regroup(int32_t first, bool statement);
void final_pass(int32_t from, int depth, FinalKind kind);

// Merges or splits token j with the table until its code is one of want.
// Returns the index of that token, or -1 when the walk stopped (at j).
int32_t walk_until(int32_t j, const KEYWORD_PREFIX* table, std::initializer_list<int> want) {
  // After a cut the token may not be merged again, or the two pieces would be joined back and cut
  // forever. SUBROUTINEFOO after END, for instance, is cut once into SUBROUTINE and FOO, and the
  // next turn finds the wanted code.
  bool split = false;
  for (;;) {
    int c = code_at(j);
    for (int w : want)
      if (c == w) return j;
    if (!name_like_at(j)) return -1;
    if (!split && merge_name_tokens(j)) continue;
    if (!split && split_keyword_prefix(j, table)) {
      split = true;
      continue;
    }
    return -1;
  }
}

// The final pass after a walk to a keyword: from the token after it, or
// from where the walk stopped.
void walk_then_final(int32_t j, const KEYWORD_PREFIX* table, std::initializer_list<int> want) {
  // If no wanted keyword was found, the token at j is an ordinary name and the pass must include
  // it. Otherwise the pass starts behind the keyword.
  int32_t r = walk_until(j, table, want);
  final_pass(r < 0 ? j : r + 1, 0, FP_NONE);
}

// After the ")" of an IF or ELSE IF condition: the word THEN.
void then_walk(int32_t j) { walk_until(j, kPrefix_then, {THEN_TK}); }

// Walks the remaining tokens once and repairs each in place, so i has to be adjusted whenever a
// token is deleted. depth is 0 when the opening parenthesis is still ahead and 1 when the caller
// has already stepped over it. In IF (A(1)) the depth runs 1, 2, 1, 0, and only the last ")"
// triggers kind.
void final_pass(int32_t from, int depth, FinalKind kind) {
  int32_t i = from;
  while (i < lex_index) {
    int c = lex_tokens[i].code;
    if (c == EOS_SYMBOL_TK) return;
    if (tk_name_like[c]) {
      // The scanner sets scan.adjacency to the index of the latest token that directly follows a
      // word or literal. A word at or beyond it has nothing after it to join, so the pass can stop
      // here.
      if (i >= scan.adjacency) return;
      merge_name_tokens(i);
      if (code_at(i + 1) == CHAR_LITERAL_CONSTANT_TK) {
        if (is_boz_letter(i)) {
          // B'...', O'...', X'...', Z'...' with a blank after the letter.
          lex_tokens[i + 1].code = (uint16_t)boz_token_code(lex_text[lex_tokens[i].text]);
          // The letter goes and the literal, now carrying the BOZ code, moves down to i. Adding 1
          // therefore steps over the literal itself.
          delete_tokens(i, i);
          i += 1;
          continue;
        }
        int n = text_length(i);
        // A name such as K_ followed by a literal after a blank is the kind parameter of that
        // literal. It loses the underscore and becomes K, and both tokens are passed over. A lone
        // "_" is excluded by n > 1.
        if (n > 1 && lex_text[lex_tokens[i].text + n - 1] == '_') {
          recode_without_last(i);
          lex_tokens[i].code = KIND_PARAM_NAME_TK;
          i += 2;
          continue;
        }
      }
      i += 1;
      continue;
    }
    switch (c) {
      case CHAR_LITERAL_CONSTANT_TK:
        // The BOZ letter may also follow the literal, as in '101' B. If another word comes after
        // the letter, the letter is taken as part of that word and left alone.
        if (name_like_at(i + 1) && is_boz_letter(i + 1) && !tk_letters[code_at(i + 2)]) {
          lex_tokens[i].code = (uint16_t)boz_token_code(lex_text[lex_tokens[i + 1].text]);
          delete_tokens(i + 1, i + 1);
        }
        i += 1;
        continue;
      case DIGIT_STRING_TK:
      case FALSE_TK:
      case TRUE_TK:
      case REAL_LITERAL_CONSTANT_TK: {
        int32_t u = i + 1;
        // Digits, a lone "_" and a literal, as in 4 _ 'abc': the digits are the kind of the
        // literal, so the digit string is recoded and the underscore dropped.
        if (c == DIGIT_STRING_TK && name_like_at(u) && text_is(u, "_") && code_at(u + 1) == CHAR_LITERAL_CONSTANT_TK) {
          lex_tokens[i].code = KIND_PARAM_INT_TK;
          delete_tokens(u, u);
          i += 2;
          continue;
        }
        if (name_like_at(u) && lex_text[lex_tokens[u].text] == '_') {
          int n = text_length(u);
          if (n == 1) {
            int next = code_at(u + 1);
            if (tk_name_like[next] || next == DIGIT_STRING_TK) {
              // With 1 _ 8 the underscore token is deleted and the 8 moves into its slot. It takes
              // over the start of the underscore, so the position of the kind parameter still
              // covers the "_".
              uint32_t start = lex_tokens[u].pos.start;
              delete_tokens(u, u);
              lex_tokens[u].code = tk_name_like[next] ? KIND_PARAM_NAME_TK : KIND_PARAM_INT_TK;
              lex_tokens[u].pos.start = start;
              if (lex_tokens[u].code == KIND_PARAM_NAME_TK) merge_name_tokens(u);
              i = u + 1;
              continue;
            }
          } else {
            // The underscore is glued to what follows: _8 gives an integer kind 8 and _DP a named
            // kind DP. A named kind may still be broken by blanks, so it is merged too.
            std::string rest = text_of(u).substr(1);
            bool digits = rest.find_first_not_of("0123456789") == std::string::npos;
            recode_without_first(u);
            lex_tokens[u].code = digits ? KIND_PARAM_INT_TK : KIND_PARAM_NAME_TK;
            if (!digits) merge_name_tokens(u);
            i = u + 1;
            continue;
          }
        }
        i += 1;
        continue;
      }
      case PERCENT_TK: {
        int before = i > 0 ? (int)lex_tokens[i - 1].code : 0;
        // Only after "(", "," or "=" can a percent sign begin %VAL or %REF; elsewhere, as in
        // A%VAL, it selects a component. The scanner applies the same test when no blank
        // intervenes.
        if ((before == LPAREN_TK || before == COMMA_TK || before == EQUAL_TK) && name_like_at(i + 1)) {
          merge_name_tokens(i + 1);
          int kw = text_is(i + 1, "val") ? VAL_TK : text_is(i + 1, "ref") ? REF_TK : 0;
          if (kw) {
            // The percent token becomes the whole %VAL or %REF token, with the preset text and the
            // end position of the word, and the word itself is deleted.
            lex_tokens[i].code = (uint16_t)kw;
            lex_tokens[i].text = preset_text[kw];
            lex_tokens[i].pos.end = lex_tokens[i + 1].pos.end;
            delete_tokens(i + 1, i + 1);
          }
        }
        i += 1;
        continue;
      }
      case LPAREN_TK:
        depth += 1;
        i += 1;
        continue;
      case RPAREN_TK:
        depth -= 1;
        i += 1;
        if (depth == 0 && kind != FP_NONE) {
          if (kind == FP_IF || kind == FP_ELSEIF) {
            // This only merges and cuts the token at i. For a block IF, the regroup call below
            // then meets THEN as an ordinary leading keyword.
            then_walk(i);
            if (kind == FP_ELSEIF && code_at(i) == THEN_TK) i += 1;  // a construct name may follow
          }
          if (kind == FP_IF || kind == FP_WHERE) {
            // The statement after the condition is regrouped on its own.
            scan.cname_colon_mark = 0;
            // The assign, comma and double colon marks are set only outside parentheses, so they
            // describe this inner statement and not the condition. regroup finishes the token
            // list, hence the return.
            regroup(i, false);
            return;
          }
          kind = FP_NONE;
        }
        continue;
      default:
        i += 1;
        continue;
    }
  }
}

// The declaration walk, from the token after the type keyword; restart is
// where the final pass begins again when a FUNCTION turns out to be part
// of a name.
void declaration_walk(int32_t from) {
  // Decides between a declaration and a function statement such as REAL FUNCTION F(X), since both
  // begin with a type. The walk passes over length and kind selectors until it meets a comma, a
  // name or FUNCTION, and hands the rest to final_pass.
  const int32_t restart = from;
  int32_t t = from;
  int32_t split_at = -1;
  for (;;) {
    int c = code_at(t);
    if (c == EOS_SYMBOL_TK) return;
    // The number after "*" is a length. If the scanner took an underscore behind it as the start
    // of a kind parameter, that underscore really begins the declared name and is put back.
    if (c == DIGIT_STRING_TK) {
      int k = code_at(t + 1);
      if (k == KIND_PARAM_INT_TK || k == KIND_PARAM_NAME_TK) {
        recode_with_underscore(t + 1);
        final_pass(t + 1, 0, FP_NONE);
        return;
      }
      t += 1;
      continue;
    }
    if (c == LPAREN_TK) {
      t = skip_paren_group(t + 1);
      continue;
    }
    if (c == STAR_TK) {
      t += 1;
      // In REAL*8 E1 the scanner has read 8E1 as a real number. Cutting it gives the length 8 and
      // the name E1.
      if (code_at(t) == REAL_LITERAL_CONSTANT_TK) split_number_name(t);
      continue;
    }
    if (c == COMMA_TK) {
      final_pass(t + 1, 0, FP_NONE);
      return;
    }
    if (c == RECURSIVE_TK || c == EXTRINSIC_TK || c == PURE_TK) {
      t += 1;
      // Remembers the token already cut, which must not be merged or cut again. When FUNCTION is
      // found, the outer loop takes over at that token.
      int32_t cut = -1;
      for (;;) {
        int k = code_at(t);
        if (k == FUNCTION_TK) break;
        if (k == LPAREN_TK) {
          t = skip_paren_group(t + 1);
          continue;
        }
        if (k == RECURSIVE_TK || k == EXTRINSIC_TK || k == PURE_TK) {
          t += 1;
          continue;
        }
        if (name_like_at(t) && cut != t && merge_name_tokens(t)) continue;
        if (name_like_at(t) && cut != t && split_keyword_prefix(t, kPrefix_recursive_function)) {
          cut = t;
          continue;
        }
        final_pass(t, 0, FP_NONE);
        return;
      }
      continue;
    }
    if (c == FUNCTION_TK && name_like_at(t + 1)) {
      int32_t n = t + 1;
      merge_name_tokens(n);
      int32_t u = n + 1;
      // A length may stand between the function name and its arguments, as in FUNCTION F*8(X) or
      // F*(*)(X), and is stepped over to reach the "(".
      if (code_at(u) == STAR_TK) {
        u += 1;
        if (code_at(u) == DIGIT_STRING_TK)
          u += 1;
        else if (code_at(u) == LPAREN_TK)
          u = skip_paren_group(u + 1);
      }
      if (code_at(u) == LPAREN_TK) {
        int32_t a = u + 1;
        int k = code_at(a);
        bool percent = a < lex_index && text_length(a) > 0 && lex_text[lex_tokens[a].text] == '%';
        // An empty list, a leading percent sign, or a name while unit_start_flag is set makes this
        // a function statement. REAL FUNCTIONF(10) fails all three, so it declares an array named
        // FUNCTIONF and the pass starts over from restart to join the name.
        if (k == RPAREN_TK || percent || (unit_start_flag && name_like_at(a))) {
          final_pass(u, 0, FP_NONE);
          return;
        }
      }
      // Not a function statement: the words after the type are one name.
      final_pass(restart, 0, FP_NONE);
      return;
    }
    if (name_like_at(t)) {
      if (split_at != t && merge_name_tokens(t)) continue;
      if (split_at != t && split_keyword_prefix(t, kPrefix_function)) {
        split_at = t;
        continue;
      }
    }
    final_pass(t, 0, FP_NONE);
    return;
  }
}

// Regrouping by the keyword token l.
void by_keyword(int32_t l) {
  // The unknown leading word is merged at most once and cut at most once, and after each change
  // the switch looks at its code again. CALLFOO falls to the default case, is cut into CALL and
  // FOO, and the next turn takes the CALL case.
  bool merged = false, split = false;
  for (;;) {
    int c = code_at(l);
    switch (c) {
      case END_TK: {
        int32_t j = l + 1;
        // A bare END has nothing to regroup.
        if (code_at(j) == EOS_SYMBOL_TK) return;
        int32_t r = walk_until(j, kPrefix_unit_words,
                               {FORALL_TK, FILE_TK, TYPE_TK, DO_TK, FUNCTION_TK, SELECT_TK, INTERFACE_TK, SUBROUTINE_TK,
                                MODULE_TK, IF_TK, PROGRAM_TK, WHERE_TK, BLOCKDATA_TK, BLOCK_TK});
        if (r < 0) {
          final_pass(j, 0, FP_NONE);
        } else if (code_at(r) == BLOCK_TK) {
          walk_then_final(r + 1, kPrefix_data, {DATA_TK});
        } else {
          final_pass(r + 1, 0, FP_NONE);
        }
        return;
      }
      case FORALL_TK: case CONTAINS_TK: case DIMENSION_TK: case FUNCTION_TK: case SELECT_TK: case INTERFACE_TK:
      case PRIVATE_TK: case SEQUENCE_TK: case SUBROUTINE_TK: case AUTOMATIC_TK: case STATIC_TK: case PUBLIC_TK:
      case THEN_TK: case USE_TK: case ALLOCATABLE_TK: case EXTERNAL_TK: case INTENT_TK: case INTRINSIC_TK:
      case OPTIONAL_TK: case PROGRAM_TK: case SAVE_TK: case TARGET_TK: case WHERE_TK: case BLOCKDATA_TK:
      case VIRTUAL_TK: case VOLATILE_TK: case CALL_TK: case COMMON_TK: case CONTINUE_TK: case CYCLE_TK:
      case ENTRY_TK: case EXIT_TK: case IMPLICIT_TK: case NAMELIST_TK: case PAUSE_TK: case READ_TK: case STOP_TK:
      case WRITE_TK: case INCLUDE_TK: case ALLOCATE_TK: case BACKSPACE_TK: case CLOSE_TK: case DEALLOCATE_TK:
      case INQUIRE_TK: case NULLIFY_TK: case OPEN_TK: case POINTER_TK: case PRINT_TK: case RETURN_TK:
      case REWIND_TK: case GOTO_TK: case DATA_TK: case FORMAT_TK: case PARAMETER_TK: case SELECTCASE_TK:
      case EQUIVALENCE_TK: case ENDFUNCTION_TK: case ENDPROGRAM_TK: case ENDSUBROUTINE_TK: case ENDBLOCKDATA_TK:
      case ENDMODULE_TK: case ENDIF_TK: case ENDSELECT_TK: case ENDWHERE_TK: case ENDINTERFACE_TK:
      case ENDTYPE_TK: case ENDDO_TK: case ENDFILE_TK:
        final_pass(l + 1, 0, final_kind(c));
        return;
      case IF_TK:
        // Keeps final_pass from stopping at a word inside the condition. In IF(A)GOTO10 it has to
        // get past A and reach ")", or GOTO10 would never be cut.
        scan.adjacency = lex_index;
        final_pass(l + 1, 0, FP_IF);
        return;
      case TYPE_TK: case DOUBLEPRECISION_TK: case BYTE_TK: case DOUBLECOMPLEX_TK: case COMPLEX_TK:
      case CHARACTER_TK: case INTEGER_TK: case LOGICAL_TK: case REAL_TK:
        declaration_walk(l + 1);
        return;
      case DOUBLE_TK:
        // An "=" and a comma outside parentheses with no "::" mark a loop such as DO UBLE = 1, 10.
        // The word DOUBLE is then cut into DO and UBLE.
        if (scan.assign_mark && scan.comma_mark && !scan.dcolon_mark) {
          // A DO loop whose variable begins with the rest of the word.
          split_keyword_prefix(l, kPrefix_do);
          final_pass(l + 1, 0, FP_NONE);
        } else {
          int32_t r = walk_until(l + 1, kPrefix_precision_complex, {PRECISION_TK, COMPLEX_TK});
          if (r < 0)
            final_pass(l + 1, 0, FP_NONE);
          else
            declaration_walk(r + 1);
        }
        return;
      case DO_TK: {
        int32_t j = l + 1;
        int k = code_at(j);
        if (k == DIGIT_STRING_TK) {
          int after = code_at(j + 1);
          // In a loop header the number is the statement label, so an underscore after it belongs
          // to the loop variable and is restored.
          if (after == KIND_PARAM_INT_TK || after == KIND_PARAM_NAME_TK) recode_with_underscore(j + 1);
          final_pass(j + 1, 0, FP_NONE);
        } else if (name_like_at(j)) {
          merge_name_tokens(j);
          // A loop needs WHILE, or a variable followed by "=". Otherwise DO is joined to the next
          // word and cut afresh: DO UBLEPRECISIONX becomes DOUBLEPRECISION and X and is handled as
          // a declaration.
          if (code_at(j) != WHILE_TK && code_at(j + 1) != EQUAL_TK) {
            // Not a loop: DO begins a longer word.
            merge_name_tokens(l);
            split_keyword_prefix(l, kPrefix_all_keywords);
            int r = code_at(l);
            if (r == DOUBLEPRECISION_TK || r == DOUBLECOMPLEX_TK) {
              declaration_walk(l + 1);
              return;
            }
          }
          final_pass(j, 0, FP_NONE);
        } else if (k == REAL_LITERAL_CONSTANT_TK) {
          // DO 10 E1 = 1, 5 arrives with 10E1 as a real number. A larger lex_index shows that it
          // was cut into 10 and E1, and the pass then starts at E1.
          int32_t before = lex_index;
          split_number_name(j);
          final_pass(lex_index > before ? j + 1 : j, 0, FP_NONE);
        } else {
          final_pass(j, 0, FP_NONE);
        }
        return;
      }
      case RECURSIVE_TK:
      case EXTRINSIC_TK:
      case PURE_TK:
        // These words only prefix another keyword. The flags are reset so that the next word gets
        // its own merge and cut.
        l += 1;
        if (code_at(l) == LPAREN_TK) l = skip_paren_group(l + 1);
        merged = split = false;
        continue;
      case BLOCK_TK:
      case ENDBLOCK_TK:
        walk_then_final(l + 1, kPrefix_data, {DATA_TK});
        return;
      case ELSE_TK: {
        int32_t j = l + 1;
        bool cut = false;
        for (;;) {
          int k = code_at(j);
          if (k == IF_TK) {
            if (code_at(j + 1) == LPAREN_TK) {
              scan.adjacency = lex_index;
              // The pass starts behind the "(", so the depth begins at 1 and the matching ")"
              // brings it to 0.
              final_pass(j + 2, 1, FP_ELSEIF);
            } else {
              final_pass(j, 0, FP_NONE);  // a construct name that begins with IF
            }
            return;
          }
          if (k == WHERE_TK) {
            lex_tokens[j].code = WHERE_FIXED_TK;
            final_pass(j + 1, 0, FP_NONE);
            return;
          }
          if (!name_like_at(j)) break;
          if (!cut && merge_name_tokens(j)) continue;
          if (!cut && split_keyword_prefix(j, kPrefix_if_where)) {
            cut = true;
            continue;
          }
          break;
        }
        final_pass(j, 0, FP_NONE);
        return;
      }
      case ELSEWHERE_TK:
        // Cuts the single word into ELSE and WHERE, so that it yields the same two tokens as ELSE
        // WHERE written apart.
        if (split_keyword_prefix(l, kPrefix_else)) lex_tokens[l + 1].code = WHERE_FIXED_TK;
        final_pass(l + 2, 0, FP_NONE);
        return;
      case ELSEIF_TK:
        if (code_at(l + 1) == LPAREN_TK) {
          scan.adjacency = lex_index;
          final_pass(l + 2, 1, FP_ELSEIF);
        } else {
          // Without a condition this is ELSE followed by a construct name that begins with IF, so
          // the IF is given back to the name.
          if (split_keyword_prefix(l, kPrefix_else) && name_like_at(l + 1)) merge_name_tokens(l + 1);
          final_pass(l + 1, 0, FP_NONE);
        }
        return;
      case MODULE_TK: {
        int32_t r = walk_until(l + 1, kPrefix_procedure, {PROCEDURE_TK});
        if (r < 0) {
          final_pass(l + 1, 0, FP_NONE);
        } else {
          // Outside an interface block PROCEDURE begins the module's name.
          if (interface_depth <= 0) merge_name_tokens(r);
          final_pass(r + 1, 0, FP_NONE);
        }
        return;
      }
      case ASSIGN_TK:
        if (code_at(l + 1) == DIGIT_STRING_TK)
          walk_then_final(l + 2, kPrefix_to, {TO_TK});
        else
          final_pass(l + 1, 0, FP_NONE);
        return;
      case GO_TK:
        walk_then_final(l + 1, kPrefix_to, {TO_TK});
        return;
      case CASE_TK:
        walk_then_final(l + 1, kPrefix_default, {DEFAULT_TK});
        return;
      case DIRECTIVE_ORIGIN_TK:
        return;
      default:
        if (name_like_at(l)) {
          // Perhaps a keyword glued to what follows it.
          if (!merged && !split && merge_name_tokens(l)) {
            merged = true;
            continue;
          }
          if (!split && split_keyword_prefix(l, kPrefix_all_keywords)) {
            split = true;
            continue;
          }
        }
        final_pass(l, 0, final_kind(c));
        return;
    }
  }
}

// Regroups the statement whose first token is first; statement is false
// for the statement after an IF or WHERE condition, which has no label.
int32_t regroup(int32_t first, bool statement) {
  // Returns the index of the first token behind the label and construct name, which is where the
  // statement proper begins.
  if (first >= lex_index) return first;
  int32_t k = first;
  if (statement) {
    // A leading number counts as a label only if it arrived as LABEL_TK. Another digit string
    // there is turned into BAD_SYMBOL_TK. Both are stepped over before regrouping.
    if (lex_tokens[first].code == LABEL_TK) {
      lex_tokens[first].code = DIGIT_STRING_TK;
      k = first + 1;
    } else if (lex_tokens[first].code == DIGIT_STRING_TK) {
      lex_tokens[first].code = BAD_SYMBOL_TK;
      k = first + 1;
    }
  }
  if (scan.cname_colon_mark && name_like_at(k)) {
    merge_name_tokens(k);
    if (code_at(k + 1) == COLON_TK) k += 2;
  }
  // An "=" with no comma outside parentheses is an assignment, so no keyword is cut from its first
  // word. DO10I=1.5 keeps the name DO10I, while DO10I=1,5 has the comma, goes to by_keyword and
  // becomes DO, 10 and I.
  if (scan.assign_mark && !scan.comma_mark && !scan.dcolon_mark) {
    final_pass(k, 0, final_kind(code_at(k)));
    return k;
  }
  by_keyword(k);
  return k;
}

void trace_split(int32_t i) {
  if (!lex_debug("lexreseg")) return;
  const TOKEN_RECORD& r = lex_tokens[i];
  std::string before = i > 0 ? text_of(i - 1) : std::string();
  listing_printf("%s Token resegment at line %d, col %d after %s\n", "%%lex: ", (int)pos_line(r.pos.start),
                 (int)pos_column(r.pos.start), before.c_str());
}

}  // namespace

const KEYWORD_PREFIX* keyword_prefix_table(int id) {
  return id >= 0 && id < KP_COUNT ? kPrefixTables[id] : nullptr;
}

// Only the text changes; the code that interning returns is dropped, and the caller sets the code
// if it must differ. recode_without_first works the same way, while recode_with_underscore does
// store the interned code.
void recode_without_last(int32_t i) {
  std::string t = text_of(i);
  if (!t.empty()) t.pop_back();
  retext(i, t, IDENTIFIER_TK);
}

void recode_without_first(int32_t i) {
  std::string t = text_of(i);
  retext(i, t.empty() ? t : t.substr(1), IDENTIFIER_TK);
}

void recode_with_underscore(int32_t i) {
  lex_tokens[i].code = (uint16_t)retext(i, "_" + text_of(i), IDENTIFIER_TK);
}

bool split_keyword_prefix(int32_t i, const KEYWORD_PREFIX* table) {
  if (i >= lex_index) return false;
  const std::string t = text_of(i);
  const int n = (int)t.size();
  int m = 0;
  // The first fitting word wins, so in a table a longer word must stand before any word it begins
  // with: with "do" ahead of "double", DOUBLEX would be cut as DO and UBLEX. Table words must be
  // lower case, since only the token is folded.
  for (const KEYWORD_PREFIX* w = table; w->word; ++w) {
    if (w->length > n) continue;
    int k = 0;
    while (k < w->length && (t[(size_t)k] | 0x20) == w->word[k]) ++k;
    if (k < w->length) continue;
    if (w->length == n) return false;  // the token already is that word
    m = w->length;
    break;
  }
  if (m == 0) return false;

  trace_split(i);
  // Saved now because the token's end is overwritten below, while the last piece still needs it.
  const uint32_t end = lex_tokens[i].pos.end;
  insert_token_gap(i, 1);
  TOKEN_RECORD& head = lex_tokens[i];
  head.code = (uint16_t)retext(i, t.substr(0, (size_t)m), IDENTIFIER_TK);
  head.pos.end = move_column(head.pos.start, m - 1);
  uint32_t previous_end = head.pos.end;
  std::string rest = t.substr((size_t)m);
  int32_t j = i + 1;
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits > 0) {
    if (digits < rest.size()) insert_token_gap(j, 1);
    TOKEN_RECORD& d = lex_tokens[j];
    d.code = (uint16_t)retext(j, rest.substr(0, digits), DIGIT_STRING_TK);
    d.pos.start = move_column(previous_end, 1);
    // The end of the digits is counted back from the end of the whole token by the characters that
    // remain, 1 in the case of DO10I.
    d.pos.end = move_column(end, -(long)(rest.size() - digits));
    if (digits == rest.size()) return true;
    previous_end = d.pos.end;
    rest = rest.substr(digits);
    j += 1;
  }
  TOKEN_RECORD& r = lex_tokens[j];
  r.code = (uint16_t)retext(j, rest, IDENTIFIER_TK);
  r.pos.start = move_column(previous_end, 1);
  r.pos.end = end;
  // The new word directly follows another token, so the final pass must not stop before it.
  if (scan.adjacency < j) scan.adjacency = j;
  return true;
}

void split_number_name(int32_t i) {
  if (i >= lex_index) return;
  const std::string t = text_of(i);
  size_t d = 0;
  while (d < t.size() && t[d] >= '0' && t[d] <= '9') ++d;
  // Text made only of digits, or not beginning with a digit, has no name to separate.
  if (d == 0 || d == t.size()) return;
  char e = t[d];
  if (e != 'd' && e != 'D' && e != 'e' && e != 'E') return;
  // Each remaining character must be able to stand in a name. 8E1 is cut into 8 and E1, but 8E+1
  // is a real number and stays whole.
  for (size_t k = d; k < t.size(); ++k)
    if (!name_char[(unsigned char)t[k]]) return;
  insert_token_gap(i, 1);
  TOKEN_RECORD& a = lex_tokens[i];
  a.code = (uint16_t)retext(i, t.substr(0, d), DIGIT_STRING_TK);
  a.pos.end = move_column(a.pos.start, (long)d - 1);
  TOKEN_RECORD& b = lex_tokens[i + 1];
  std::string rest = t.substr(d);
  b.code = (uint16_t)retext(i + 1, rest, IDENTIFIER_TK);
  // Counted back from the end: for 8E1 in columns 5 to 7 the name E1 has two characters, so it
  // starts at column 6.
  b.pos.start = move_column(b.pos.end, -(long)(rest.size() - 1));
}

int32_t resegment_statement(int32_t first) { return regroup(first, true); }
