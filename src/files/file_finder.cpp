// File finder: first form, a typed path.
#include "files/file_finder.h"

#include "text/console.h"
#include "text/line_input.h"

namespace stelvan {

std::string file_finder(Ctx& c) {
  cls(c);
  locate(c, 12, 1);
  return input_line(c, "file to list ");
}

}  // namespace stelvan
