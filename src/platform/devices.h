// Character devices by name (lpt1: .. lpt3:, com1: .. com4:, scrn:) and plain files,
// as output channels with buffering and exact resending of what did not go out.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf_document.h"
#include "platform/printer_report.h"

namespace stelvan {

class Drives;
class Screen;

// The operating system's report of a failing device, for the error report.
struct DeviceFailure {
  std::string name;   // "LPT1    " (eight characters) for a character device, "C:" for a disk
  uint16_t code = 0;  // low byte device error code, high byte device attribute bits
};

// The report for a failing character device ("LPT1"): its name padded to eight
// characters, the device error code for the error number (9 out of paper, 0x0A write
// fault, 2 not ready, 0x0C general failure) and the character device bit 15.
DeviceFailure character_device_failure(std::string_view device, int error);
// The report for a failing disk file on a drive: "C:", code 2 (not ready) or 0x0C.
DeviceFailure disk_failure(char drive, int error);
// The error a parallel port's status byte (LPGETSTATUS) explains: 27 paper out, 24
// off line or busy, 57 error; 0 when the status shows no fault.
int parallel_status_error(int status);

// Where the bytes of an output channel go.
class Sink {
 public:
  virtual ~Sink() = default;
  // Writes up to n bytes; returns how many went out. On a failure sets error to the
  // error number (24 no answer, 27 out of paper, 57 input/output error, 61 disk full).
  virtual size_t write(const char* data, size_t n, int& error) = 0;
  // Sends on what the sink has taken but still holds (a rendered printer's finished
  // pages); 0 or an error number.
  virtual int send_held() { return 0; }
  // Completes what the sink makes (a rendered printer's document) and sends it on; 0 or
  // an error number, after which ending again sends what is still held.
  virtual int end() { return 0; }
  // 0 or an error number.
  virtual int close() { return 0; }
  // True for the screen device, which refuses a line width.
  virtual bool is_screen() const { return false; }
  // The operating system's report of the last failed write or close, when the sink
  // knows one; otherwise the channel describes the failure from its device name.
  virtual std::optional<DeviceFailure> failure() const { return std::nullopt; }
};

class Devices {
 public:
  // Maps a device ("lpt1", "com2", any case, colon optional) to a target: a host file,
  // a host character device, "|command words" run without a shell, or "-" for standard
  // output; "pdf:" or "text:"
  // before one of these renders the listing's pages in that form.
  // Returns false when the device name is not one of the known devices.
  bool map(std::string_view device, const std::string& target);
  // Why a target cannot be used (a printer command quoted wrongly, nothing after "pdf:"),
  // or "" when it can.
  static std::string target_problem(const std::string& target);
  // The device's output goes to a sink made by the factory (a test's capturing printer).
  void map_sink(std::string_view device, std::function<std::unique_ptr<Sink>()> factory);
  // The folder in which unmapped printers become LPTN.PRN files.
  void set_start_folder(const std::string& folder) { start_folder_ = folder; }
  // How long a character device or printer command may refuse bytes before the write
  // fails with 24 (device time-out).
  void set_device_timeout_ms(int ms) { device_timeout_ms_ = ms; }

  // The canonical device name ("LPT1", "COM2", "SCRN") when name is a device, else "".
  static std::string device_of(std::string_view name);

  struct Opened {
    int error = 0;
    std::unique_ptr<Sink> sink;
    std::optional<DeviceFailure> failure;
  };
  // Opens a device or a file (created or emptied) for output; a rendered printer makes
  // its pages on the paper given.
  Opened open(std::string_view name, Drives& drives, Screen& screen, const PaperSetup& paper = {});
  // One report for every host target opened, in order.
  const std::vector<std::shared_ptr<PrinterReport>>& reports() const { return reports_; }

 private:
  Opened open_target(const std::string& device, const std::string& target, Drives& drives,
                     const PaperSetup& paper);

  std::vector<std::shared_ptr<PrinterReport>> reports_;
  std::map<std::string, std::string> targets_;
  std::map<std::string, std::function<std::unique_ptr<Sink>()>> factories_;
  std::string start_folder_ = ".";
  int device_timeout_ms_ = 10000;
};

// An output channel (the listing channel, the settings file).
class OutputChannel {
 public:
  bool is_open() const { return sink_ != nullptr; }
  void attach(std::unique_ptr<Sink> sink, std::string device);
  // 0, or 5 when the device (the screen) refuses a line width.
  int set_width(int width);
  // Buffers bytes; never fails.
  void put(std::string_view bytes) { buffer_.append(bytes); }
  size_t buffered() const { return buffer_.size() - sent_; }
  // Sends what is buffered. On a failure the bytes that did not go out stay buffered,
  // so that the next flush sends exactly those.
  int flush();
  // Flushes, ends and closes; returns the first error. When the flush or the end fails
  // the channel stays open with the unsent bytes, so that closing again sends exactly
  // those.
  int close();
  // Closes without sending what is buffered (restart, fatal stop).
  void discard();
  const std::optional<DeviceFailure>& last_failure() const { return failure_; }
  const std::string& device() const { return device_; }

 private:
  void note_failure(int error);

  std::unique_ptr<Sink> sink_;
  std::string device_;
  std::string buffer_;
  size_t sent_ = 0;
  std::optional<DeviceFailure> failure_;
};

}  // namespace stelvan
