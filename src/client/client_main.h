#pragma once
// Client mode of the program: the game client, or with --shot the screenshot mode.
namespace wz {

class Args;

// Runs the client until its window closes (or the screenshot is saved); the exit code.
int run_client(const Args& args);

}  // namespace wz
