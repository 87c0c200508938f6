#pragma once
#include <string>
#include <vector>

namespace wz {

// The per-user data folder of the game ($XDG_DATA_HOME/wolkenzinn, else
// ~/.local/share/wolkenzinn); created when missing.
std::string user_data_dir();
// The folders that may hold the game's resources (assets/, shaders/, bots/), in the order they
// are searched: $WZ_ROOT when set; beside the program (its own folder, the one above it, and
// share/wolkenzinn beside its bin/); the install prefix it was built for; the source tree.
std::vector<std::string> resource_search_dirs();
// The first of those folders that holds resources at all.
std::string resource_dir();
// resource_dir() joined with a relative path.
std::string resource_path(const std::string& relative);
// The first existing file of that relative path in any of the search folders; "" when none
// has it.
std::string find_resource(const std::string& relative);
// "<what> not found: <relative> (looked in: a, b, c)", for the message when it is missing.
std::string missing_resource(const std::string& what, const std::string& relative);
// Creates a folder and its parents; true when it exists afterwards.
bool make_dirs(const std::string& path);
std::string getenv_or(const char* name, const std::string& fallback);

}  // namespace wz
