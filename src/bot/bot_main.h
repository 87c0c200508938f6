#pragma once
// The bot mode of the program: a client without window or graphics, played by a Lua script.
#include "core/args.h"

namespace wz {

// Loads the bot script (`--script PATH`, default bots/bot.lua in the resource folder) and calls
// its run(url, cls, secs, name, idle, invite, account, duel). Returns the script's exit code;
// a script error prints "[bot] error: " with the message and a Lua traceback and returns 1.
int run_bot(const Args& args);

}  // namespace wz
