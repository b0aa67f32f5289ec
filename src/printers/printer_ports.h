// The printer ports by name (lpt1: .. lpt3:, com1: .. com4:, scrn:) mapped to host
// targets, and plain files on DOS drives, opened as sinks for an output channel.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paper_setup.h"
#include "platform/paper_sheet.h"
#include "platform/printer_report.h"
#include "platform/printer_target.h"
#include "platform/printer_wait.h"
#include "platform/sink.h"

namespace stelvan {

class Drives;
class Screen;

class PrinterPorts {
 public:
  // Maps a port ("lpt1", "com2", any case, colon optional) to a target read at set-up.
  // Returns false when the name is not one of the known ports.
  bool map(std::string_view port, PrinterTarget target);
  // The port's output goes to a sink made by the factory (a test's capturing printer).
  void map_sink(std::string_view port, std::function<std::unique_ptr<Sink>()> factory);
  // The folder in which unmapped printers become LPTN.PRN files.
  void set_start_folder(const std::string& folder) { start_folder_ = folder; }
  // The sheet the PDF printer prints on; the fanfold page unless set.
  void set_sheet(const Sheet& sheet) { sheet_ = sheet; }
  // How long a character device or printer command may refuse bytes before the write
  // fails with 24 (device time-out).
  void set_device_timeout_ms(int ms) { waits_.timeout_ms = ms; }
  // Descriptors that break a printer wait off when they become readable (the keyboard,
  // the signal pipe), so that the run serves them meanwhile.
  void set_wake_fds(std::vector<int> fds) { waits_.wake_fds = std::move(fds); }

  // Opens a port or a file (created or emptied) for output; a rendered printer makes
  // its pages on the paper given.
  OpenedSink open(std::string_view name, Drives& drives, Screen& screen,
                  const PaperSetup& paper = {});
  // One report for every host target opened, in order.
  const std::vector<std::shared_ptr<PrinterReport>>& reports() const { return reports_; }
  // Where a port writes, for the lines that tell of its failures: the host path, the
  // printer command after its "|", or "standard output"; "" for the screen and for a
  // sink of the factory's.
  std::string where(std::string_view port) const;

 private:
  // The port's target: the one mapped, else its own (the screen, the host's parallel
  // port, or a PRN file in the start folder).
  PrinterTarget target_of(const std::string& port) const;
  OpenedSink open_target(const std::string& device, const PrinterTarget& target, Drives& drives,
                         const PaperSetup& paper);
  // The host transport of a target; a file is replaced once the listing is complete, and
  // a whole document (a rendered printer's) is handed to a command once it is complete.
  OpenedSink open_transport(const std::string& device, const PrinterTarget& target, Drives& drives,
                            const std::shared_ptr<PrinterReport>& report, bool whole_document);

  std::vector<std::shared_ptr<PrinterReport>> reports_;
  std::map<std::string, PrinterTarget> targets_;
  std::map<std::string, std::function<std::unique_ptr<Sink>()>> factories_;
  std::string start_folder_ = ".";
  Sheet sheet_;
  PrinterWaits waits_;
};

}  // namespace stelvan
