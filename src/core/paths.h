#pragma once
#include <string>

namespace wz {

// The per-user data folder of the game ($XDG_DATA_HOME/wolkenzinn, else
// ~/.local/share/wolkenzinn); created when missing.
std::string user_data_dir();
// The folder that holds the game's resources (assets/, shaders/, bots/): $WZ_ROOT when set, else
// the program's own folder or the one above it when they hold them, else an installation's
// share/wolkenzinn beside bin/, else the source tree it was built from.
std::string resource_dir();
// resource_dir() joined with a relative path.
std::string resource_path(const std::string& relative);
// Creates a folder and its parents; true when it exists afterwards.
bool make_dirs(const std::string& path);
std::string getenv_or(const char* name, const std::string& fallback);

}  // namespace wz
