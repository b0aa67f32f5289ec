// Printer commands: their words quoted as in a POSIX shell but never run by one, the
// command started with the listing on its standard input, and what it says on its
// standard error kept for the user.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace stelvan {

// Splits a printer command into its words: blanks and tabs separate them; '...' keeps
// everything inside as it is; "..." too, except that a backslash there keeps a following
// $, `, " or \ ; a backslash outside quotes keeps the next character. Nothing is
// expanded. The shell's operators (| & ; < > ( ) `) are refused unquoted, since no shell
// would act on them. False with the reason in `error` for a bad command.
bool split_command_words(std::string_view command, std::vector<std::string>& words,
                         std::string& error);

// The start of a command's standard error, kept while it runs; the rest is counted.
class CommandMessages {
 public:
  static constexpr size_t kKept = 8 * 1024;
  // Reads what the descriptor holds now, without waiting; false once it is at its end.
  bool take(int fd);
  const std::string& text() const { return text_; }
  size_t dropped() const { return dropped_; }

 private:
  std::string text_;
  size_t dropped_ = 0;
};

struct StartedCommand {
  pid_t pid = -1;
  int input = -1;     // write end of its standard input, non-blocking (-1: a file)
  int messages = -1;  // read end of its standard error, non-blocking
  int ended = -1;     // readable once the command has ended (a pidfd); -1 without
};

// Starts a command (searched on the PATH) in a process group of its own (its pid is the
// group's), reading a pipe, or the file `input_file` when it is given; what it writes on its
// standard output is thrown away, so that it cannot disturb the screen. 0, or the errno of the
// failure to start it.
int start_command(const std::vector<std::string>& words, StartedCommand& out, int input_file = -1);

// How a command ended, from its wait status: "exit status 1", "signal 13 (Broken pipe)".
std::string command_end_text(int wait_status);

}  // namespace stelvan
