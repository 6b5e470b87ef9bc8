// Trace output to the listing, debug keywords, and the small text, file and
// time routines shared by every layer.
#pragma once
#include <cstdint>
#include <cstdio>

// The open listing stream, or nullptr.
FILE* listing_stream();
// Makes stream the listing (tests); nullptr forgets it without closing.
void listing_set_stream(FILE* stream);
// The routine that opens the listing and writes its header when output
// asks for a listing that is not open; the listing layer registers it.
// Without one, output to a listing that is not open is dropped.
using ListingOpener = void (*)();
void set_listing_opener(ListingOpener opener);

// Formatted output to the listing file; sets generate_listing and opens the
// listing on first use.
int listing_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void listing_flush();
void listing_write_bytes(const char* bytes, int count, int eject_first);
void listing_page_eject();
void listing_newline();

bool is_debug_keyword(const char* name, const char* list);
bool is_backend_debug_keyword(const char* name, int length);

int ci_strcmp(const char* a, const char* b);
int ci_strncmp(const char* a, const char* b, int n);
char* text_upper(char* text);
char* text_lower(char* text);
char* text_upper_ctype(char* text);

struct TIME_STAMP {
  int32_t wall;       // seconds since the epoch
  int32_t cpu_total;  // hundredths of a second (not measured: 0)
  int32_t cpu_virt;   // hundredths of a second (not measured: 0)
};
struct FILE_INFO {
  int32_t mtime;
  int32_t device;
  int32_t serial;
  int32_t regular;
};
int file_mtime(const char* name, int32_t* out_time);
int file_info(const char* name, FILE_INFO* out);
void time_stamp(TIME_STAMP* out);
