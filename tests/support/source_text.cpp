// Source file lines by the reading rules, one byte at a time, and lines prepared for the
// listing.
#include "support/source_text.h"

#include "text/text_ops.h"

namespace stelvan::test {

// Splits bytes into source lines, prepares a line for the listing in plain steps, and builds small
// numbered BASIC programs to serve as input.
std::vector<std::string> source_lines(const std::string& bytes, LineEnds line_ends) {
  if (line_ends == LineEnds::auto_detect) {
    std::string start = bytes.substr(0, 64 * 1024);
    bool unix_file = start.find('\n') != std::string::npos && start.find('\r') == std::string::npos;
    line_ends = unix_file ? LineEnds::unix : LineEnds::dos;
  }
  std::vector<std::string> lines;
  std::string line;
  // Without a code 26 find gives npos, which min turns into the size.
  const size_t end = std::min(bytes.find('\x1a'), bytes.size());
  for (size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\r' || (bytes[i] == '\n' && line_ends == LineEnds::unix)) {
      lines.push_back(line);
      line.clear();
      // Read the DOS way, "A\r\n\nB" gives "A" and "\nB"; the unix way it gives "A", "" and "B".
      if (bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string reference_prepare(const std::string& line, const std::string& eject, bool batch) {
  std::string expanded;
  for (char ch : line) {
    // At length 3 a tab adds 5 blanks, at length 8 a full 8.
    if (ch == '\t')
      expanded.append(8 - expanded.size() % 8, ' ');
    else
      expanded += ch;
  }
  if (batch) expanded = replace_all(expanded, eject, " >>> FormFeed <<< ");
  for (char& ch : expanded) {
    // Codes from 128 up can be negative as plain char and would then count as below 32.
    auto b = static_cast<unsigned char>(ch);
    // With eject "\f" a batch file has no form feed left by now; outside a batch file it becomes
    // '#' here.
    if (b < 32 && b != 9 && b != 10 && (b != 12 || eject == "\f")) ch = '#';
  }
  return expanded;
}

std::string numbered_line(int n) {
  return std::to_string(n * 10) + " PRINT \"LINE" + std::to_string(n) + "\"\r\n";
}

std::string numbered_program(int lines) {
  std::string src;
  for (int i = 1; i <= lines; ++i) src += numbered_line(i);
  return src;
}

}  // namespace stelvan::test
