// The attribute and cross reference section of the listing: the semantics
// record each declaration and use of a name while they check a unit, and
// the listing writes one entry per identifier, sorted by name, after the
// source section.  Entities are signed entity numbers; nodes AST cell
// indexes; tokens indexes of the unit's token array.
//
// The tables live here; what needs the token array, the AST and the symbol
// table comes through hooks that the semantics register (the layers above
// this one).
#pragma once
#include <cstdint>
#include <string>

// Usage codes of a reference, with their marks in the listing.
enum XREF_USAGE : int {
  XREF_PLAIN = 0,    // a reference (no mark)
  XREF_DECLARE = 1,  // the declaring occurrence ("$")
  XREF_SET = 2,      // a variable that is set ("@")
  XREF_USE = 3,      // a procedure reference, DATA value, ... (no mark)
  XREF_VALUE = 4,    // a reference that gives the object a value ("*")
};

struct XrefHooks {
  // Appends to `text` the source text of the name or designator that the
  // node stands for; fills *entity when it is 0 and the node names an
  // entity, and sets *parent (the structure of a component, else 0).
  void (*node_text)(int32_t node, std::string& text, int32_t* entity, int32_t* parent);
  // The node's first token.
  int32_t (*first_token)(int32_t node);
  // The file number, line and column where a token starts.
  void (*token_position)(int32_t token, int* file, int* line, int* column);
  // Appends the attribute words of an entity (and of the structure it is a
  // component of) to a line of the section.
  void (*attribute_words)(std::string& line, int32_t entity, int32_t parent);
};
// Run lifetime: set once by the compiler's start-up (tests set their own).
void set_xref_hooks(const XrefHooks& hooks);
const XrefHooks& xref_hooks();

// Records a reference made by an AST node with a usage code.
void xref_reference(int32_t node, int usage, int32_t entity);
void xref_add_ast_ref(int32_t node, int usage, int32_t entity);
// Stores a reference of a name; its index, or -1 when none is stored.
int add_xref(const char* name, int32_t token, int usage, int32_t entity, int32_t parent);
// The slot of a new identifier; the slot of a name, -1 when it has none.
int new_xref_def(const char* name);
int xref_find_def(const char* name);
// The hook for entity uses of the specification semantics: records nothing.
void xref_note_use(int32_t entity, int usage);

// The position of a reference: "file-line.column" and its mark.
std::string xref_position_text(int32_t token, int usage);
// The section, when a listing is made and the unit recorded identifiers;
// it empties both tables.
void write_xref_section();
void write_xref_table();
// Appends an entity's attribute words to the line, writes the line and
// starts it again as the blank name column.
void Print_Attr(std::string& line, int32_t entity, int32_t parent);

// Identifiers recorded in the unit (tests).
int xref_identifier_count();
// Unit lifetime: empties both tables.
void xref_reset_unit();
