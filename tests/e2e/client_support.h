#pragma once
// The game client program in end-to-end runs: started headless (off-screen video, no sound)
// with a private data folder, and the pictures its screenshot mode saves. A program built
// without the client (-DWZ_CLIENT=OFF) answers --has-client with a non-zero code; its client
// tests skip.
#include <map>
#include <string>
#include <vector>

#include "core/record.h"

namespace wz::e2e {

struct ClientRun {
  int status = -1;
  std::string output;
};

// The client program with these arguments, a private data folder (XDG_DATA_HOME = home) and
// no display, sound or developer switches of the caller's own (but those in `env`); killed after
// the timeout. `binary` is another copy of the program (an installed one).
ClientRun run_client(const std::vector<std::string>& args, const std::string& home,
                     double timeout_seconds = 120.0,
                     const std::map<std::string, std::string>& env = {},
                     const std::string& binary = WZ_BINARY);
// Whether the program under test has the game client (asked once).
bool client_built();

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA
  const unsigned char* at(int x, int y) const { return px.data() + (size_t(y) * w + x) * 4; }
};
bool load_png(const std::string& path, Picture& out);

// Distinct colours and the share of the most common one.
struct Census {
  size_t colours = 0;
  double top_share = 0;
};
Census census(const Picture& p);
// Pixels within `tol` of a colour inside the rectangle [x0, x1) x [y0, y1).
int near_colour(const Picture& p, int r, int g, int b, int tol, int x0, int y0, int x1, int y1);

// Runs of the client, each with an input script, against a server with the run's switches, on one
// data folder and with one password, so that every run plays the same hero (a login token
// belongs to one server address, and each server here listens on a port of its own).
struct PanelSession {
  std::string dir;
  PanelSession();
  ~PanelSession();
  PanelSession(const PanelSession&) = delete;
  PanelSession& operator=(const PanelSession&) = delete;
  // Plays once; answers the run and leaves the hero file as the server saved it in `hero`.
  ClientRun play(std::map<std::string, std::string> env, const std::string& name,
                 const std::string& keys, json* hero);
};

}  // namespace wz::e2e

#define WZ_REQUIRE_CLIENT()                                                        \
  do {                                                                             \
    if (!wz::e2e::client_built()) GTEST_SKIP() << "built without the game client"; \
  } while (0)
