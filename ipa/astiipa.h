// The link-time interprocedural step.
#pragma once
#include <cstdint>

// Its parameter record, filled from the command-line options.
struct IPA_LINK_PARAMS {
  int32_t ipa;
  int32_t ipa_inline;
  int32_t ipa_userinline;
  int32_t ipa_autoinline;
};

// Reads the IPA files of the `count` object files `objects` (each name
// after the prefix `ipa_dir`, empty or ending in "/"), runs the
// interprocedural analyses, the inliner and the cloner, and compiles the
// whole program into the object `new_object`.  0 on success.
int astiipa(char** objects, int count, IPA_LINK_PARAMS* params, const char* ipa_dir,
            const char* new_object);
