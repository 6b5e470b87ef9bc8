// The listing file.
#pragma once
#include <cstdio>

// Opens the listing when it is wanted and not yet open, and writes its header.
void open_listing();
void close_listing();
// The open listing stream, or nullptr.
FILE* listing_stream();
// Makes stream the listing (tests); nullptr forgets it without closing.
void listing_set_stream(FILE* stream);
