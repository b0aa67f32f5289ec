// The printer ports: LPT1 to LPT3, COM1 to COM4 and SCRN mapped to host targets, rendered
// in PDF or text form where the target asks for it; and plain files on DOS drives.
#include "printers/devices.h"

#include "platform/ascii_case.h"
#include "platform/drives.h"
#include "platform/error_numbers.h"
#include "platform/host_paths.h"
#include "platform/host_sinks.h"
#include "platform/printer_target.h"
#include "printers/rendered_printer.h"

namespace stelvan {

OpenedSink Devices::open_target(const std::string& device, const std::string& target,
                                Drives& drives, const PaperSetup& paper) {
  auto report = std::make_shared<PrinterReport>();
  report->device = device;
  reports_.push_back(report);
  auto rendered = rendered_target(target);
  if (!rendered) return open_destination(device, target, drives, waits_, report);
  std::unique_ptr<PdfDocument> pdf;
  if (rendered->pdf) {
    pdf = PdfDocument::start(paper, sheet_, report->problem);
    if (!pdf)
      return OpenedSink::failed(kDeviceUnavailable,
                                character_device_failure(device, kDeviceUnavailable));
  }
  OpenedSink dest = open_destination(device, rendered->destination, drives, waits_, report, true);
  if (dest.error != 0) return dest;
  return OpenedSink::opened(rendered_printer(pdf ? pdf->page_length() : paper.page_length,
                                             std::move(pdf), std::move(dest.sink), report));
}

bool Devices::map(std::string_view device, const std::string& target) {
  std::string name = device_of(device);
  if (name.empty()) return false;
  targets_[name] = target;
  factories_.erase(name);
  return true;
}

void Devices::map_sink(std::string_view device, std::function<std::unique_ptr<Sink>()> factory) {
  std::string name = device_of(device);
  if (name.empty()) return;
  factories_[name] = std::move(factory);
  targets_.erase(name);
}

OpenedSink Devices::open(std::string_view name, Drives& drives, Screen& screen,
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
    return open_disk_file(r.host_path, drive, report);
  }
  if (auto f = factories_.find(device); f != factories_.end())
    return OpenedSink::opened(f->second());
  if (auto t = targets_.find(device); t != targets_.end())
    return open_target(device, t->second, drives, paper);
  if (device == "SCRN") return OpenedSink::opened(screen_sink(screen));
  if (device.rfind("LPT", 0) == 0) {
    std::string port = parallel_port_device(device[3] - '1');
    if (!port.empty()) return open_target(device, port, drives, paper);
  }
  return open_target(device, join_host(start_folder_, device + ".PRN"), drives, paper);
}

}  // namespace stelvan
