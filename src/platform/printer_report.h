// What became of the listing on the host: where it went, in which form and on how many
// pages, and what a printer command said; told once the terminal is given back.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace stelvan {

struct PrinterReport {
  std::string device;   // "LPT1", or the DOS file name for a plain file
  std::string where;    // the host file's full path, "the device /dev/lp0", "the command ..."
  bool opened = false;  // false: the target could not be opened
  std::string problem;  // why it could not be opened, when the host tells more than the number
  std::string form;     // "" for the raw stream, "PDF" or "text"
  int pages = 0;
  bool not_printed = false;  // a whole document handed to a printer command that failed
  bool cut_short = false;    // the printer did not take all of the listing it was given
  bool not_written = false;  // a file's replacement dropped unfinished: the file is as it was
  bool old_kept = false;     // ... and the file existed before
  // A printer command: how it ended (empty while it runs) and its standard error.
  std::string command;
  std::string ended;
  bool ended_well = true;
  std::string messages;
  size_t messages_dropped = 0;
};

// How far the listings of a run got.
struct ListingCount {
  int begun = 1;          // title pages started
  int ended = 1;          // listings that reached their last eject
  int wanted = 1;         // files to list
  bool test_sent = true;  // the printer took the test bytes of the last printer test
};

// The lines for the user: the problems and command messages of every target opened,
// and one line on where the last opened one, which holds the listing, went, and whether
// the listing is complete (all listed, and all taken by the printer).
std::string report_text(const std::vector<std::shared_ptr<PrinterReport>>& reports,
                        const ListingCount& listings = {});

}  // namespace stelvan
