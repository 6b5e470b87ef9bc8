// The HIL translation's state by lifetime; listed in hilgen/hgstate.cpp.
#pragma once

// The file's HIL unit table back to empty (its storage released; the units
// still in it belong to whoever released them).
void hilgen_reset_file();
