// Fortran 77 fixture units for the Fortran printer (hiltool f77).
#pragma once

// Whether `name` is a fixture; builds it into the current unit (false for
// an unknown name); the names, separated by "|".
bool f77_fixture(const char* name);
bool f77_build_fixture(const char* name);
const char* f77_fixture_names();
