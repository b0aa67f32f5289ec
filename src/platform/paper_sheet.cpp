// Paper sheets through the host's paper library.
#include "platform/paper_sheet.h"

#include <paper.h>

#include <cstdlib>

#include "platform/ascii_case.h"

namespace stelvan {

namespace {

constexpr const char* kContinuous = "continuous";

// The library reads its tables once.
void start_paper_library() {
  static const bool started = [] {
    paperinit();
    return true;
  }();
  (void)started;
}

}  // namespace

bool find_sheet(std::string_view name, Sheet& sheet) {
  std::string wanted = lower_ascii(name);
  if (wanted == kContinuous) {
    sheet = Sheet{};
    return true;
  }
  start_paper_library();
  const paper* p = wanted.empty() ? nullptr : paperinfo(wanted.c_str());
  if (p == nullptr) return false;
  sheet = Sheet{lower_ascii(papername(p)), paperpswidth(p), paperpsheight(p)};
  return true;
}

Sheet system_sheet() {
  start_paper_library();
  Sheet sheet;
  char* name = systempapername();
  bool found = name != nullptr && find_sheet(name, sheet);
  std::free(name);
  // A papersize file that names no paper the library knows: the library's default.
  if (!found && !find_sheet(defaultpapername(), sheet)) sheet = Sheet{};
  return sheet;
}

std::string known_sheet_names() {
  start_paper_library();
  std::string names;
  for (const paper* p = paperfirst(); p != nullptr; p = papernext(p))
    names += lower_ascii(papername(p)) + ", ";
  return names + kContinuous;
}

}  // namespace stelvan
