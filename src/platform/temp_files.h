// Files made fresh for a replacement or a spool: never an existing file, never through a
// link, with the permissions a new file gets under the umask.
#pragma once
#include <cstddef>
#include <string>

namespace stelvan {

// Creates a hidden file beside host_path (".NAME.XXXXXX", by mkstemp) for a replacement
// that is renamed over host_path once complete; its name goes to temp_path. The file
// descriptor (read and write), or -1 with errno set.
int create_beside(const std::string& host_path, std::string& temp_path);
// The temporary folder: $TMPDIR, else /tmp.
std::string temporary_folder();
// An unnamed file in the temporary folder ($TMPDIR, else /tmp) that goes when it is
// closed; the file descriptor, or -1 with errno set.
int create_spool_file();
// Writes all `size` bytes of data to the file; false with errno set (ENOSPC when the file
// takes no more) when they could not all be written.
bool write_all(int fd, const char* data, size_t size);

}  // namespace stelvan
