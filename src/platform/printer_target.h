// The printer target grammar: the port names, and a target read once into a value: its
// form ("pdf:" or "text:" before the rest, else the raw stream) and its transport (a
// file, a host device, "|command words", "-" for standard output, or the screen).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stelvan {

// The canonical port name ("LPT1", "COM2", "SCRN") when name is a port (any case, colon
// optional), else "".
std::string device_of(std::string_view name);

// What the printer makes of the listing: the raw byte stream, or pages rendered as a PDF
// or as UTF-8 text.
enum class TargetForm { raw, pdf, text };

// How the bytes leave the program.
enum class Transport { file, device, command, standard_output, screen };

struct PrinterTarget {
  TargetForm form = TargetForm::raw;
  Transport transport = Transport::file;
  std::string path;                // a file's or a device's host path
  std::string command;             // a printer command as written after "|"
  std::vector<std::string> words;  // ... split into the words it is started with
};

// The target at a host path: a host character device or FIFO (or a name under /dev/,
// which is never made into a file) is a device, anything else a file.
PrinterTarget path_target(std::string path, TargetForm form = TargetForm::raw);

// Reads a target as given to --lpt1, -o or in stelvan.conf; nullopt with the reason in
// `problem` (a printer command quoted wrongly, nothing after "pdf:") when it cannot be
// used.
std::optional<PrinterTarget> parse_printer_target(const std::string& text, std::string& problem);

}  // namespace stelvan
