// The report on where the listing went.
#include "platform/printer_report.h"

#include "platform/codepage.h"

namespace stelvan {

std::string report_text(const std::vector<std::shared_ptr<PrinterReport>>& reports,
                        const ListingCount& listings) {
  const PrinterReport* listing = nullptr;
  for (const auto& r : reports)
    if (r->opened) listing = r.get();
  std::string text;
  for (const auto& r : reports) {
    const std::string where = masked_host_name(r->where);
    const std::string command = masked_host_name(r->command);
    if (r.get() == listing) {
      if (listings.begun == 0)
        text += std::string("stelvan: nothing was listed; the printer test ") +
                (listings.test_sent ? "went to " : "did not go out to ") + where;
      else if (r->not_written)
        text += "stelvan: the listing was not written: " + where +
                (r->old_kept ? " keeps its old contents" : " was not made");
      else if (r->not_printed)
        text += "stelvan: the listing was not printed: " + where + " failed";
      else
        text += "stelvan: the listing went to " + where;
      text += " (" + r->device;
      if (!r->form.empty())
        text +=
            ", " + r->form + ", " + std::to_string(r->pages) + (r->pages == 1 ? " page" : " pages");
      text += ")";
      if (listings.begun > 0 && listings.ended < listings.wanted)
        text += listings.wanted == 1 ? ", stopped before its end"
                                     : ", " + std::to_string(listings.ended) + " of " +
                                           std::to_string(listings.wanted) + " listings complete";
      else if (listings.begun > 0 && r->cut_short)
        text += ", stopped before its end";
      text += "\n";
    }
    if (!r->problem.empty())
      text += "stelvan: " + r->device + ": " + masked_host_name(r->problem) + "\n";
    if (!r->command.empty() && !r->ended.empty() && (!r->ended_well || !r->messages.empty())) {
      text += "stelvan: the printer command " + command + " ended with " + r->ended;
      text += r->messages.empty() ? "\n" : "; it said:\n" + r->messages;
      if (!r->messages.empty() && r->messages.back() != '\n') text += '\n';
      if (r->messages_dropped > 0)
        text += "stelvan: (" + std::to_string(r->messages_dropped) + " more bytes left out)\n";
    }
  }
  return text;
}

}  // namespace stelvan
