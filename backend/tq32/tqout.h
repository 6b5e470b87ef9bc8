// Writing an output file of the back end: under a temporary name in its
// directory, renamed over the output once complete (a device or a FIFO is
// written in place), and removed when a signal ends the back end meanwhile.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The text of the .comment section of the back end's objects (with its
// leading and ending zero bytes), which names the compiler.
constexpr char kTqComment[] = "\0yf90 tq32";

// False with *why when the file cannot be written; nothing half-written stays.
bool tq_write_output(const char* path, const char* bytes, size_t size, std::string* why);
// The same for a file made of pieces, written one after the other.
bool tq_write_output_parts(const char* path, const std::vector<std::pair<const char*, size_t>>& parts,
                           std::string* why);
