// Writing an output file of the back end: under a temporary name in its
// directory, renamed over the output once complete (a device or a FIFO is
// written in place), and removed when a signal ends the back end meanwhile.
#pragma once
#include <cstddef>
#include <string>

// False with *why when the file cannot be written; nothing half-written stays.
bool tq_write_output(const char* path, const char* bytes, size_t size, std::string* why);
