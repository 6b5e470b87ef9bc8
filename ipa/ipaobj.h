// The IPA file inside its object: the compile puts a copy of it into the
// object as a section of its own, which the system linker leaves out of
// the program, so that the link-time step finds it wherever the object
// goes (another directory, another name, a member of an archive).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The section's name.
inline constexpr const char* kIpaSection = ".yf90.ipa";

// Puts the IPA file `ipa_file` into the object `object` (through objcopy);
// false with the reason in *why when that could not be done.
bool IpaEmbedInObject(const char* object, const char* ipa_file, std::string* why);

// Where an IPA file lies inside a file: `size` bytes from `offset`.
struct IpaEmbedded {
  std::string file;    // the object or the archive
  std::string member;  // the archive member's name (empty for an object)
  uint64_t offset = 0, size = 0;
};

// The IPA file inside the ELF object at `path`, when it holds one.
bool IpaFindInObject(const std::string& path, IpaEmbedded* found);
// The members of the archive at `path` that hold an IPA file, in the
// archive's order.  A file that is not an archive gives none.
std::vector<IpaEmbedded> IpaFindInArchive(const std::string& path);
// Copies an embedded IPA file out into the file `out`; false on failure.
bool IpaCopyOut(const IpaEmbedded& where, const std::string& out);
