// Option strings: the text of -q, the texts that -O builds, "@PROCESS" and
// other option lines, and per-unit option lists.  A text is read into a
// small tree of words, and each root-to-leaf path is applied in turn by a
// keyword handler or by the keyword table.
#pragma once
#include <cstdint>
#include <string>

#include "diag/msglog.h"
#include "support/options.h"

// One word of an option text.  Node numbers index the node pool and live
// for one parse; 0 means none.
struct OPTION_NODE {
  char text[128];      // as written; longer words are cut
  int32_t count;       // number of direct sub-options
  int32_t first_pos;   // first and last character in the option text
  int32_t last_pos;
  int32_t first_sub;
  int32_t next;
  int32_t parent;
  int32_t prev;        // parent for a first sub-option, else the sibling before
};

// Places option messages: all zero for command-line text.
struct OPTION_MESSAGE_CONTEXT {
  int32_t file;
  int32_t line;
  int32_t column;
};
extern OPTION_MESSAGE_CONTEXT option_message_context;

// Parses text and applies every option in it to the record.
void parse_option_string(OPTION_RECORD* opts, const char* text);
// The entry for an option line of the source: column is where the option
// text begins in the line.  Applies the text to file_options with set-by 4.
void process_options_line(const char* text, int file, int line, int column);

// The tree: build_option_tree returns the first top-level node (0 for a text
// without words); the pool is released by release_option_nodes.
int build_option_tree(const char* text);
void release_option_nodes();
OPTION_NODE* option_node(int node);
// The node's text followed by its first-sub-option chain, as A(B(X)).
std::string option_path_text(int node);
// Removes the path just handled and leaves the cursor on the next option.
void move_to_next_option(int* cursor);
// First position of the node's first sub-option and last position of its
// last, deepest descendant; both 0 without sub-options.
void option_subtree_span(int node, int* first, int* last);
// Drops the node's sub-options.
void drop_sub_options(int node);
// Prints the tree from node on standard output (trace).
void print_option_tree(int node, int depth);

// The source range of a message about positions first..last of the option
// text, placed by option_message_context.
SRC_POS option_message_range(int first, int last);
// Logs option message msgno (component 2) placed at the positions first..last
// of the option text, with the inserts given before a terminating nullptr.
void report_option_message(int first, int last, int msgno, ...);
