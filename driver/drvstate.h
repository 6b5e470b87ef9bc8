// The driver's state by lifetime.  Every mutable global of driver/ is
// listed in driver/drvstate.cpp under its lifetime (the options' own are in
// driver/optstate.cpp); each lifetime has one reset:
//   driver_reset_run()   the lists and counts of the whole command;
//   driver_reset_file()  a source file's compilation: its unit count, its
//                        outcome, its object pieces and HIL units;
//   driver_reset_unit()  a unit's phase stamps, phase timers and parser.
// The lexer resets its file and unit in lex_init and lex_unit, the message
// log its unit and file when their messages end (end_unit_messages,
// end_file_messages).
#pragma once

void driver_reset_run();
void driver_reset_file();
void driver_reset_unit();

// The file-local parts (each defined in the file that owns the globals).
void compile_reset_file();  // compile.cpp: the object that was not made
void route_reset_file();    // route.cpp: the units' temporary outputs
