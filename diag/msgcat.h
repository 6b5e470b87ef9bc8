// The message catalogue: every diagnostic and every fixed title line of the
// listing is a numbered row (component * 1000 + index) holding a severity
// letter (I, W, L, E, S, U, or R for a report) and a printf-style format
// whose %s conversions take the inserts.
#pragma once

// Number of rows of a component table (row 0 included), 0 for a component
// that has no table.
int msg_component_rows(int component);

// Whether a message number names a row of the catalogue.
bool msg_has_row(int msgno);

// The format text and the severity letter of a message.  A component other
// than 1 to 7 and 30 stops the compiler; an index beyond the last row of its
// component gives the component's row 0.
const char* msg_text(int msgno);
char msg_severity(int msgno);

// "KRC%d-%03d" of the component (30 shown as 9) and the index, in one static
// buffer that the next call overwrites.
const char* msg_id(int msgno);
