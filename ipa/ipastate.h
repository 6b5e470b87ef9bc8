// The interprocedural analysis' state by lifetime; listed in
// ipa/ipastate.cpp.
#pragma once

// A link step begins (astiipa): no final link line, no files made, no
// reason to fall back to the objects compiled without it.
void ipa_reset_step();

// The file-local part (defined in entrypts.cpp): the files the step made.
void entrypts_reset_step();
