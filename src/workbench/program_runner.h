// Running an editor tab's program ("执行" with sql type "msserver"): a plain program runs once
// in one transaction with the tab as its output window; a create or alter of a function or
// procedure is stored into the database's p_object once it compiles. No widgets here: notices
// go through the dialog service, errors are raised for the tab's error box.
#pragma once

#include <string>

class DebugWindow;
class Tdatabase_rec;
struct Tfun_rec;

// The editor's text as a run takes it: the selection, when there is one, compiles and runs,
// else the whole text; a create or alter always stores the whole text, as its column keeps it.
struct ProgramText {
    std::string whole;
    std::string selection;  // empty for none
    std::string stored = whole;
};

// Compiles the text as the entry's program on the database's connection (the entry loses its
// name, so it no longer answers to a stored program's name) and flags every other named
// registry entry stale, whatever follows. Then a plain program runs with the window as its
// output, committed at the end; a create or alter is stored through the database's p_object
// dataset, the one the object grid shows. A store that finds the wrong situation shows a
// message box and writes nothing. Any error rolls back the transaction this
// run started and is raised again unchanged.
void RunProgram(Tdatabase_rec& database, Tfun_rec& entry, const ProgramText& text,
                DebugWindow& window);
