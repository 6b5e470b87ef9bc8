// The link-time interprocedural step.
#pragma once
#include <cstdint>

// Its parameter record, filled from the command-line options.
struct IPA_LINK_PARAMS {
  int32_t asti_opt;
  int32_t ipa_level;
  int32_t ipa_userinline;
  int32_t yes_userinline_count;
  int32_t no_userinline_count;
  char** yes_userinline;  // null-terminated arrays of names
  char** no_userinline;
  int32_t ipa_autoinline;
  int32_t ipa;
  int32_t quit_after_ipa;  // 1 when fe_quit is 6
  int32_t astidump_ipaio;
  int32_t astidump_ipaanal;
  int32_t astidump_ipainl;
  int32_t astidump_ipaalias;
  int32_t astidump_ipawalks;
  int32_t astidump_iparep;
  int32_t astidump_iparepsrc;
  int32_t supersafe_count;  // names given with SUPERSAFE, SAFE and UNSAFE
  int32_t safe_count;
  int32_t unsafe_count;
  char** supersafe;
  char** safe;
  char** unsafe;
  int32_t missing;
};

// Reads the IPA files of the `count` object files `objects` (each name
// after the prefix `ipa_dir`, empty or ending in "/"), runs the
// interprocedural analyses, the inliner and the cloner, and compiles the
// whole program into the object `new_object`.  0 on success.
// What the link step needs of the driver: the optimizer and the back end
// of one HIL unit, writing the object `output`; 0 on success.  The step
// makes no objects while it is not set.
struct HILCOM;
using IpaUnitBackend = int (*)(const char* output, HILCOM* unit);
extern IpaUnitBackend ipa_unit_backend_fn;
// The same in two parts, which let the step translate the units of an IPA
// file together and run several back ends at once: the optimizer of one
// unit (0 on success), and the Z-code of several units for one object
// `output` with the back end's command and the channels' files to remove
// after it (0 on success).  Both null when the units must go one by one.
#include <string>
#include <vector>
using IpaUnitOptimize = int (*)(HILCOM* unit);
using IpaUnitsZcode = int (*)(const char* output, HILCOM* const* units, int n, std::vector<std::string>* argv,
                              std::vector<std::string>* files);
extern IpaUnitOptimize ipa_unit_optimize_fn;
extern IpaUnitsZcode ipa_units_zcode_fn;
// Called by that back end between the optimizer and the code generator:
// the link step's traces of the unit about to become an object.
void IpaBeforeBackEnd(HILCOM* unit);
// After a step that made its objects: the inputs of the final link, in
// the order of the inputs (each IPA file's relocatable object in the
// place of its object; libraries and objects without an IPA file as they
// were), and the files the step made that the driver removes after the
// link (still on the temporary-file list, until the driver puts them on
// the run's).  Both are empty when the link goes on with the ordinary
// objects.
#include <string>
#include <vector>
extern std::vector<std::string> ipa_final_link;
extern std::vector<std::string> ipa_made_files;
// Objects the driver made under a temporary name (a file of the object's
// own name was there before this run) and the name of the IPA file their
// compilation wrote: the IPA file follows the source, not the object.
#include <map>
extern std::map<std::string, std::string> ipa_file_of_object;

// Why the last step made no archive (the link then takes the objects
// compiled without it); empty after a step that made its objects.
extern std::string ipa_fallback_reason;

int astiipa(char** objects, int count, IPA_LINK_PARAMS* params, const char* ipa_dir,
            const char* new_object);
