// Writing an output file of the back end: under a temporary name in its
// directory, renamed over the output once complete (a device or a FIFO is
// written in place), and removed when a signal ends the back end meanwhile.
// The initial values of large static objects are written into the file as
// they are made, from the compact DATA records, never held whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "backend/tq32/tqstore.h"

// The text of the .comment section of the back end's objects (with its
// leading and ending zero bytes), which names the compiler.
constexpr char kTqComment[] = "\0yf90 tq32";

// False with *why when the file cannot be written; nothing half-written stays.
bool tq_write_output(const char* path, const char* bytes, size_t size, std::string* why);

// A piece of a file: `size` bytes at `bytes`, or, when `object` is not 0,
// the bytes of that object of the storage after its DATA records
// (tq_object_stream), made while they are written.
struct TqOutPiece {
  const char* bytes = nullptr;
  size_t size = 0;
  uint32_t object = 0;
};
// A file made of pieces, written one after the other; `st` makes the
// object pieces (it may be null when there are none).
bool tq_write_output_parts(const char* path, const std::vector<TqOutPiece>& parts, const TqStorage* st,
                           std::string* why);

// An output that its maker writes through the descriptor (an LLVM stream
// writes the object itself): open() makes the file under a temporary name
// (or opens a device in place), finish() closes it and renames it into
// place; a file not finished is removed when the object is destroyed.
class TqOutputFile {
 public:
  TqOutputFile() = default;
  TqOutputFile(const TqOutputFile&) = delete;
  TqOutputFile& operator=(const TqOutputFile&) = delete;
  ~TqOutputFile();
  bool open(const char* path, std::string* why);
  int fd() const { return fd_; }
  bool finish(std::string* why);

 private:
  std::string path_, temp_;  // temp_ empty: written in place
  int fd_ = -1;
};

// The LLVM path's large initialised objects: such an object is given to
// LLVM as zero-filled storage alone in a section of its own name, which
// the object writer emits as a fill, and its bytes are written into that
// section of the finished file.  Smaller objects keep their bytes in the
// LLVM module, where the optimizer may fold the values of a table that is
// never stored to.
constexpr uint32_t kTqStreamedDataBytes = 64 * 1024;
// The section that holds streamed object `object`.
std::string tq_streamed_section(uint32_t object);
// Writes each object's bytes into its section (tq_streamed_section) of the
// ELF relocatable object open on `fd`; false with *why when a section is
// missing, is not of the object's size, or the file cannot be read or
// written.
bool tq_fill_streamed_sections(int fd, const TqStorage& st, const std::vector<uint32_t>& objects,
                               std::string* why);
