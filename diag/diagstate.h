// The message log's and the listing's state by lifetime.  Every mutable
// global of diag/ is listed in diag/diagstate.cpp under its lifetime; each
// lifetime has one reset:
//   diag_reset_file()  the file's messages, counts and source listing
//                      (end_file_messages calls it when a file ends);
//   diag_reset_unit()  the unit's counts and the options-line layout
//                      (end_unit_messages calls it once the unit's counts
//                      are added to the file's).
#pragma once

void diag_reset_file();
void diag_reset_unit();

// The file-local parts (each defined in the file that owns the globals).
void msglog_reset_file();    // msglog.cpp: the stored messages
void listing_reset_unit();   // listing.cpp: the options line being packed
