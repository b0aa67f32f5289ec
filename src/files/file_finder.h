// The file finder: drive prompt, directory grid, navigation over the grid read back
// from the screen, search masks and confirmation of the chosen file.
#pragma once
#include <string>

#include "runtime/errors.h"
#include "runtime/run_state.h"

namespace stelvan {

// The full path of the chosen file in upper case (C:\SUB\PROG.BAS), or "" when the
// drive prompt is answered with Enter or a key that gives no character.
std::string file_finder(Ctx& c);

// Clears the screen (7 on 0) and writes the entries of search_path as a grid of
// 18-column cells at columns 1, 19, 37 and 55 from row 2, with teletype output (a long
// listing scrolls rows 1-24), then search_path on row 25; leaves the cursor at (1, 1).
// While the entries are read and written, finder_listing_error is the active trap.
// False when that trap left the listing (trapped_error holds the error).
bool list_directory(Ctx& c, const std::string& search_path);

// Variant 1: the start help screen from top_row. Variant 2: the notice for a directory
// too large for the screen, from top_row, on page 1 of a colour display (page 0 on a
// monochrome one), answered with Enter. Any other variant does nothing.
void show_finder_help(Ctx& c, int variant, int top_row);

// The trap of the listing step. 71 and 76 (the finder goes back to the drive prompt)
// and 53 (to the search mask entry) leave the listing; other errors list again. A quit
// or a program problem at the error report ends the program.
TrapVerdict finder_listing_error(Ctx& c, const BasicError& e);

}  // namespace stelvan
