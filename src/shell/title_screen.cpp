// Title screen: first form, to be completed.
#include "shell/title_screen.h"

namespace stelvan {

void show_title_screen(Ctx&, const std::string&, const std::string&, const std::string&) {}

}  // namespace stelvan
