// The user's configuration folder, where an installed program keeps its settings.
#pragma once
#include <string>

namespace stelvan {

// The user's configuration folder for the program from XDG_CONFIG_HOME and HOME:
// $XDG_CONFIG_HOME/stelvan (an absolute one), else $HOME/.config/stelvan; "" when
// neither tells one.
std::string user_config_folder(const char* xdg_config_home, const char* home);

// The program's path as its settings file sees it: own_path when the program's folder
// can be written and is not an installed copy's PREFIX/bin; otherwise the same name in the user's
// configuration folder
// ($XDG_CONFIG_HOME/stelvan or ~/.config/stelvan, created when missing and make_folder:
// a run that saves no settings makes no folder), as if the program lived there;
// own_path when there is no such folder. "" stays "".
std::string settings_program_path(const std::string& own_path, bool make_folder = true);

}  // namespace stelvan
