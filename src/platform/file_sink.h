// A printer that is a host file: written beside the old file and renamed over it once
// complete (a plain file on a DOS drive: created or emptied and written in place).
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/printer_report.h"
#include "platform/sink.h"

namespace stelvan {

// A host file created or emptied, on the DOS drive `drive` (for its failure reports). A
// replacement is written beside the file its symbolic links finally name and takes that
// file's place, with its owner and permissions, at the end; until then, and when it is dropped
// unfinished, the old file stays. A folder is refused (75), and a replacement for a file
// the user may not write (70), or through a link another user put in a shared sticky
// folder such as /tmp (70), as the kernel's link protection refuses it.
OpenedSink open_file_sink(const std::string& host_path, char drive,
                          const std::shared_ptr<PrinterReport>& report, bool replacement = false);

// Writes n bytes to a file descriptor that blocks; returns how many went out. A full
// disk sets error to 27 (out of paper: once space is freed the rest can be sent), a file
// too large to 61, another failure (a descriptor already closed, -1, among them) to 57;
// error is 0 when all went out.
size_t write_to_file(int fd, const char* data, size_t n, int& error);
// Closes a sink's descriptor, if open, and marks it closed (-1): 57 when the system
// reports an input/output error, which may be of bytes written before, else 0.
int close_descriptor(int& fd);

}  // namespace stelvan
