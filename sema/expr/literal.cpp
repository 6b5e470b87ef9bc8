// Literal constants.
#include "sema/expr/literal.h"

#include <cctype>
#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/semmsg.h"
#include "sema/values.h"
#include "support/options.h"

using namespace semexp;

namespace {

// Gives a literal node its type, kind, value and entity. Type and kind come from the node kind,
// the kind parameter and the token text, and automatic promotion may then double the kind. A
// literal with the same text and type code is reused if there is one; otherwise the value is
// stored first and an entity is made for it. Typeless literals leave early, with only their digits
// checked.
void set_tkr(NodeId n, int type, int kind) {
  node_cell(n, 1) = static_cast<int32_t>(static_cast<uint32_t>(type) | static_cast<uint32_t>(kind) << 8);
}

bool standard_level() { return (file_options.langlvl.value & 3) != 0; }

// The REAL kind of a literal without a kind parameter, with its
// language-level reports.
int real_literal_kind(NodeId node, const char* text) {
  const char* letter = nullptr;
  // The last exponent letter wins, and the text from it onwards is measured below: 1.5E+10 leaves
  // "E+10".
  for (const char* p = text; *p; ++p)
    if (strchr("EeDdQq", *p)) letter = p;
  int def = default_real_kind;
  if (letter) {
    size_t part = strlen(letter);
    bool sign = letter[1] == '+' || letter[1] == '-';
    char l = static_cast<char>(toupper(static_cast<unsigned char>(*letter)));
    // The length includes the letter and any sign, so this reports exponents of more than two
    // digits: "E+10" has 4 characters and passes, "E+100" has 5 and is reported. The D test below
    // allows one digit more.
    if (l == 'E' && langlvl_77std() && part > (sign ? 4u : 3u))
      log_about(msg::K7126_USING_E_WITH_EXPONENT_GREATER, node);
    if (l == 'D') {
      if (langlvl_77std() && part > (sign ? 5u : 4u)) log_about(msg::K7127_USING_D_WITH_EXPONENT_GREATER, node);
      return file_options.realsize.value == 4 ? 8 : 16;
    }
    if (l == 'Q') {
      if (standard_level()) log_about(msg::K7128_USING_Q_IN_REAL_LITERAL, node);
      return 16;
    }
  }
  // Only E or no letter gets this far. With a default kind of 4, setting 1 makes 1.5 kind 8 but
  // leaves 1.5E0 at kind 4, while setting 2 makes both kind 8.
  switch (file_options.dpc.value) {
    case 1: return letter ? def : 2 * def;
    case 2: return 2 * def;
    default: return def;
  }
}

}  // namespace

int32_t SemExpCheckTypelessDigits(NodeId node) {
  const char* text = token_text(get_field(node, FLD_literal_ast_token));
  size_t n = strlen(text);
  int k = kind(node);
  if (k == AST_HOLLERITH_LITERAL || n < 2) return 1;
  int32_t ok = 1;
  // The first and last characters are delimiters and are skipped. The loop goes on after a bad
  // digit, so each one gets its own message.
  for (size_t i = 1; i + 1 < n; ++i) {
    char c = text[i];
    bool good = k == AST_BINARY_LITERAL  ? (c == '0' || c == '1')
                : k == AST_OCTAL_LITERAL ? (c >= '0' && c <= '7')
                                         : isxdigit(static_cast<unsigned char>(c)) != 0;
    if (good) continue;
    ok = 0;
    if (k == AST_BINARY_LITERAL) SemMsgBadBinaryDigit(node.word());
    else if (k == AST_OCTAL_LITERAL) SemMsgBadOctalDigit(node.word());
    else SemMsgBadHexDigit(node.word());
  }
  return ok;
}

int32_t SemExpLiteral(NodeId node, int32_t context) {
  node_cell(node, 1) = static_cast<int32_t>(tkr(node) & 0xffff);  // rank 0
  NodeId kind_param = get_field(node, FLD_literal_ast_kind_param);
  TokenId token = get_field(node, FLD_literal_ast_token);
  int k = kind(node);
  int type = 0, kd = 0;
  int32_t length = 0;
  switch (k) {
    case AST_INT_LITERAL:
    case AST_NEG_INT_LITERAL: type = TYPE_INTEGER; kd = check_int_kind(kind_param); break;
    case AST_REAL_LITERAL:
    case AST_NEG_REAL_LITERAL: {
      type = TYPE_REAL;
      const char* text = token_text(token);
      if (kind_param) {
        kd = check_real_kind(kind_param);
        // The exponent letter is reported, but the kind parameter still decides the kind.
        if (strpbrk(text, "DdQq")) log_about(msg::K6023_D_IS_NOT_ALLOWED_IF, node);
      } else {
        kd = real_literal_kind(node, text);
      }
      break;
    }
    case AST_CHAR_LITERAL: {
      type = TYPE_CHARACTER;
      kd = check_char_kind(kind_param) == 1 ? 1 : 2;
      // The lexeme includes its two quotes: 'abc' has 5 characters and length 3.
      length = lexeme_length(token_record(token).text) - 2;
      if (length <= 0) {
        length = 0;
        if (file_options.zerosize.value) {
          spc_langlvl_check(6, node, 0, NO_POS, NO_POS);
        } else {
          // A one-blank token in place of the empty one; the token array may
          // move, so the old record is read again after new_token.
          int32_t t = new_token();
          TOKEN_RECORD old = token_record(token);
          TOKEN_RECORD& fresh = lex_tokens[t];
          fresh = old;
          fresh.text = intern_lexeme("' '", 3);
          fresh.code = CHAR_LITERAL_CONSTANT_TK;
          // The copied name belongs to the empty literal's text, so it is cleared along with the
          // change of text.
          fresh.name = 0;
          set_field(node, FLD_literal_ast_token, TokenId::from_word(t));
          // The local handle must follow the node's, since the name lookup below goes through it.
          token = TokenId::from_word(t);
          log_about(msg::K4014_NULL_LITERAL_STRING_IS_NOT, node);
          length = 1;
        }
      }
      break;
    }
    case AST_TRUE_LOGICAL_LITERAL:
    case AST_FALSE_LOGICAL_LITERAL: type = TYPE_LOGICAL; kd = check_int_kind(kind_param); break;
    case AST_BINARY_LITERAL:
    case AST_OCTAL_LITERAL:
    case AST_HEX_LITERAL:
    case AST_HOLLERITH_LITERAL:
      set_tkr(node, TYPE_TYPELESS, 0);
      // Turns the check's 1 for good digits into this function's convention, where 1 means
      // invalid. No value is stored and no entity is made.
      return SemExpCheckTypelessDigits(node) ? 0 : 1;
    default: return 1;
  }
  bool promoted = false;
  if (file_options.autodbl.value && autodbl_promotes(type, kd)) {
    // A promoted REAL(4) becomes kind 8. The length is nonzero only for CHARACTER, so doubling it
    // changes nothing for the other types.
    kd *= 2;
    length *= 2;
    promoted = true;
  }
  set_tkr(node, type, kd);
  bool negative = k == AST_NEG_INT_LITERAL || k == AST_NEG_REAL_LITERAL;
  // A negative literal gets name 0: it is not looked up and never shares an entity found under its
  // token's text.
  int32_t text_name = negative ? 0 : token_name_index(token).word();
  int32_t tk = make_type_kind(type, kd);
  if (!negative && text_name) {
    // The type code is part of the key, so the same digits with kinds 4 and 8 have separate
    // entities.
    if (EntityId found = lookup_literal(text_name, tk)) {
      set_field(node, 2, found.v);
      if (promoted) add_sym_bits(found, lit_f::attrs, LITERAL_IS_PROMOTED);
      int32_t mark = value_table.value_table_top;
      if (type == TYPE_INTEGER) store_int_literal(node);
      value_table.value_table_top = mark;  // the stored value is not used
      // Puts back the type and kind that the lookup matched, in case storing the integer has
      // changed them on the node.
      set_tkr(node, type, kd);
      return sym_word(found, lit_f::value_index);
    }
  }
  ValueId at;
  switch (type) {
    case TYPE_INTEGER: at = store_int_literal(node); break;
    case TYPE_LOGICAL: at = store_logical_literal(node.word()); break;
    case TYPE_REAL: at = store_real_literal(node.word()); break;
    default: at = store_char_literal(node); break;
  }
  // Offset 1 means the value was rejected, so no entity is made for it.
  if (at.v == 1) return 1;
  // Context 15 prevents only the creation; an entity found by the lookup above has already been
  // attached.
  if (context != 15) {
    // For an INTEGER the type is read back from the node after storing, so the entity gets the
    // kind the node ended up with. The size is the length for CHARACTER and the kind otherwise, 8
    // for INTEGER(8).
    int32_t final_tk = type == TYPE_INTEGER ? type_kind(node) : tk;
    int32_t size = type == TYPE_CHARACTER ? length : kind_of(final_tk);
    EntityId l = create_literal(text_name, final_tk, at, size);
    if (promoted) add_sym_bits(l, lit_f::attrs, LITERAL_IS_PROMOTED);
    set_field(node, 2, l.v);
  }
  return at.v;
}
