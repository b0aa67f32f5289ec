// A printer that is a host file: created or emptied and written blocking, or, for a
// whole document, written beside the old file and renamed over it once complete.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/printer_report.h"
#include "platform/sink.h"

namespace stelvan {

// A host file created or emptied, on the DOS drive `drive` (for its failure reports). A
// replacement is written beside the file and takes its place at the end; until then,
// and when it is dropped unfinished, the old file stays. A folder is refused (75).
OpenedSink open_file_sink(const std::string& host_path, char drive,
                          const std::shared_ptr<PrinterReport>& report, bool replacement = false);

// Writes n bytes to a file descriptor that blocks; returns how many went out. A full
// disk sets error to 27 (out of paper: once space is freed the rest can be sent), a file
// too large to 61, another failure to 57.
size_t write_to_file(int fd, const char* data, size_t n, int& error);

}  // namespace stelvan
