// The sheets a rendered printer prints on: the paper names the host's paper library
// knows (a4, letter, legal, ...), the host's own paper and the fanfold page.
#pragma once
#include <string>
#include <string_view>

namespace stelvan {

// A sheet of paper; the fanfold page ("continuous") has no size of its own, it is as
// long as the listing's page.
struct Sheet {
  std::string name = "continuous";
  double width = 0;  // points
  double height = 0;
  bool continuous() const { return width <= 0; }
};

// The sheet of a paper name in any case ("A4", "letter", "continuous"); false when the
// paper library does not know the name.
bool find_sheet(std::string_view name, Sheet& sheet);
// The host's paper, as the paper library answers it: PAPERSIZE, then the papersize
// file (PAPERCONF, else /etc/papersize), then the library's default.
Sheet system_sheet();
// The paper names the library knows, separated by ", ", for messages.
std::string known_sheet_names();

}  // namespace stelvan
