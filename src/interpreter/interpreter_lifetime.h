// What the interpreter holds for the whole run: set up once at start-up, freed at the end.
#pragma once

#include <string>

// Installs the SQL side of the interpreter.
void StartInterpreter();

// Frees every registry entry, the statement pool and the arrays. The text of entries that
// could not be accounted for ("fun_rec:" and the count), empty when every entry was freed:
// the caller shows it.
std::string EndInterpreter();
