// Parsing of the host options.
#include "main/host_options.h"

#include <cctype>

namespace stelvan {

const char* const kHelpText =
    "Usage: stelvan [host options] [/n=PATH]\n"
    "Prints a complete listing of a BASIC source file.\n"
    "\n"
    "  /n=PATH              the source file (a DOS path such as c:\\src\\prog.bas; / may be\n"
    "                       used for \\); without it the file finder starts\n"
    "  --drive=X:DIR        drive X is the host folder DIR (repeatable; default C: is /)\n"
    "  --lpt1=TARGET        where printer LPT1 writes (also --lpt2, --lpt3, --com1..--com4):\n"
    "                       a file, a device such as /dev/usb/lp0, or |COMMAND (run without\n"
    "                       a shell, e.g. \"|lp -d office\"); default LPTn.PRN in the start "
    "folder;\n"
    "                       pdf:TARGET or text:TARGET prints rendered pages (pdf:out.pdf,\n"
    "                       \"pdf:|lp -d office\"). Kept too in ~/.config/stelvan/stelvan.conf\n"
    "                       as lines such as: lpt1 = pdf:|lp -d office\n"
    "  --mono               run as on a single-page monochrome display\n"
    "  --screen-log=FILE    append the visible screen to FILE at every wait and at the end\n"
    "  --fixed-clock=YYYY-MM-DDTHH:MM:SS\n"
    "                       start the clock at that instant; timed waits pass at once\n"
    "  --help, --version    print and exit\n"
    "\n"
    "Keys: Escape or Scroll Lock pause the program (F12 stands in for Scroll Lock where the\n"
    "terminal cannot report it); Ctrl+C is Ctrl+Break and stops it.\n";

bool parse_host_options(const std::vector<std::string>& args, HostOptions& out,
                        std::string& error) {
  std::string tail;
  for (const std::string& arg : args) {
    if (arg.rfind("--", 0) != 0) {
      std::string word = arg;
      // Slashes in the source path stand for backslashes, which host shells eat.
      if (word.rfind("/n=", 0) == 0)
        for (size_t i = 3; i < word.size(); ++i)
          if (word[i] == '/') word[i] = '\\';
      tail += (tail.empty() ? "" : " ") + word;
      continue;
    }
    auto eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    bool has_value = eq != std::string::npos;
    auto needs_value = [&] {
      if (has_value && !value.empty()) return true;
      error = "stelvan: option " + name + " needs a value";
      return false;
    };
    if (name == "--help" && !has_value) {
      out.help = true;
    } else if (name == "--version" && !has_value) {
      out.version = true;
    } else if (name == "--mono" && !has_value) {
      out.mono = true;
    } else if (name == "--screen-log") {
      if (!needs_value()) return false;
      out.screen_log = value;
    } else if (name == "--fixed-clock") {
      ClockReading r;
      if (!parse_clock_instant(value, r)) {
        error = "stelvan: bad value for --fixed-clock: '" + value + "' (want YYYY-MM-DDTHH:MM:SS)";
        return false;
      }
      out.fixed_clock = r;
    } else if (name == "--drive") {
      if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) ||
          value[1] != ':') {
        error = "stelvan: bad value for --drive: '" + value + "' (want X:FOLDER)";
        return false;
      }
      out.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                              value.substr(2));
    } else if (name == "--lpt1" || name == "--lpt2" || name == "--lpt3" || name == "--com1" ||
               name == "--com2" || name == "--com3" || name == "--com4") {
      if (!needs_value()) return false;
      out.devices.emplace_back(name.substr(2), value);
    } else {
      error = "stelvan: unknown option " + arg;
      return false;
    }
  }
  out.command_tail = tail;
  return true;
}

}  // namespace stelvan
