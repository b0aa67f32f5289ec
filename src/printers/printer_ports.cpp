// The printer ports: LPT1 to LPT3, COM1 to COM4 and SCRN mapped to host targets, rendered
// in PDF or text form where the target asks for it; and plain files on DOS drives.
#include "printers/printer_ports.h"

#include "platform/ascii_case.h"
#include "platform/command_sink.h"
#include "platform/device_sink.h"
#include "platform/drives.h"
#include "platform/error_numbers.h"
#include "platform/file_sink.h"
#include "platform/host_paths.h"
#include "platform/screen_sink.h"
#include "platform/spool_sink.h"
#include "platform/standard_output_sink.h"
#include "printers/rendered_printer.h"

namespace stelvan {

namespace {

// The DOS drive that holds a host file, for its failure reports.
char drive_of_host(Drives& drives, const std::string& host_path) {
  std::string dos = drives.dos_path_for_host(host_path);
  return dos.empty() ? drives.current_drive() : dos[0];
}

}  // namespace

OpenedSink PrinterPorts::open_transport(const std::string& device, const PrinterTarget& target,
                                        Drives& drives,
                                        const std::shared_ptr<PrinterReport>& report,
                                        bool whole_document) {
  switch (target.transport) {
    case Transport::device:
      return open_device_sink(device, target.path, waits_, report);
    case Transport::command:
      return whole_document
                 ? open_spool_sink(device, target.command, target.words, waits_, report)
                 : open_command_sink(device, target.command, target.words, waits_, report);
    case Transport::standard_output:
      return open_standard_output_sink(device, report);
    default:  // a file, always replaced; the screen is opened by its port, with no report
      return open_file_sink(target.path, drive_of_host(drives, target.path), report, true);
  }
}

OpenedSink PrinterPorts::open_target(const std::string& device, const PrinterTarget& target,
                                     Drives& drives, const PaperSetup& paper) {
  auto report = std::make_shared<PrinterReport>();
  report->device = device;
  reports_.push_back(report);
  if (target.form == TargetForm::raw) return open_transport(device, target, drives, report, false);
  std::unique_ptr<PdfDocument> pdf;
  if (target.form == TargetForm::pdf) {
    pdf = PdfDocument::start(paper, sheet_, report->problem);
    if (!pdf)
      return OpenedSink::failed(kDeviceUnavailable,
                                character_device_failure(device, kDeviceUnavailable));
  }
  OpenedSink dest = open_transport(device, target, drives, report, true);
  if (dest.error != 0) return dest;
  return OpenedSink::opened(rendered_printer(pdf ? pdf->page_length() : paper.page_length,
                                             std::move(pdf), std::move(dest.sink), report));
}

bool PrinterPorts::map(std::string_view port, PrinterTarget target) {
  std::string name = device_of(port);
  if (name.empty()) return false;
  targets_[name] = std::move(target);
  factories_.erase(name);
  return true;
}

void PrinterPorts::map_sink(std::string_view port, std::function<std::unique_ptr<Sink>()> factory) {
  std::string name = device_of(port);
  if (name.empty()) return;
  factories_[name] = std::move(factory);
  targets_.erase(name);
}

PrinterTarget PrinterPorts::target_of(const std::string& port) const {
  if (auto t = targets_.find(port); t != targets_.end()) return t->second;
  if (port == "SCRN") {
    PrinterTarget screen;
    screen.transport = Transport::screen;
    return screen;
  }
  if (port.rfind("LPT", 0) == 0) {
    std::string parallel = parallel_port_device(port[3] - '1');
    if (!parallel.empty()) return path_target(parallel);
  }
  return path_target(join_host(start_folder_, port + ".PRN"));
}

std::string PrinterPorts::where(std::string_view port) const {
  std::string device = device_of(port);
  if (device.empty() || factories_.count(device) != 0) return "";
  PrinterTarget target = target_of(device);
  switch (target.transport) {
    case Transport::screen:
      return "";
    case Transport::command:
      return "|" + target.command;
    case Transport::standard_output:
      return "standard output";
    default:
      return target.path;
  }
}

OpenedSink PrinterPorts::open(std::string_view name, Drives& drives, Screen& screen,
                              const PaperSetup& paper) {
  std::string device = device_of(name);
  if (device.empty()) {
    // A plain file on a DOS drive, created or emptied.
    char drive = name.size() >= 2 && name[1] == ':' ? upper_ascii(name[0]) : drives.current_drive();
    Drives::Resolved r = drives.resolve_new(name);
    if (r.error == kDiskNotReady) return OpenedSink::failed(r.error, disk_failure(drive, r.error));
    if (r.error != 0) return OpenedSink::failed(r.error);
    auto report = std::make_shared<PrinterReport>();
    report->device = std::string(name);
    reports_.push_back(report);
    return open_file_sink(r.host_path, drive, report);
  }
  if (auto f = factories_.find(device); f != factories_.end())
    return OpenedSink::opened(f->second());
  PrinterTarget target = target_of(device);
  if (target.transport == Transport::screen) return OpenedSink::opened(screen_sink(screen));
  return open_target(device, target, drives, paper);
}

}  // namespace stelvan
