#include "bot/bot_main.h"

#include <csignal>
#include <cstdio>
#include <exception>

#include "bot/bot_host.h"
#include "core/paths.h"

namespace wz {

namespace {

volatile std::sig_atomic_t g_stop = 0;
BotHost* volatile g_host = nullptr;

// The first signal asks the script to finish (wz.wait returns, wz.stopping() is true); a second
// one breaks into a script that does not listen.
void on_signal(int) {
  if (g_stop && g_host) g_host->interrupt();
  g_stop = 1;
}

}  // namespace

int run_bot(const Args& args) {
  const std::string path =
      args.has_value("--script") ? args.get("--script") : resource_path("bots/bot.lua");
  try {
    BotHost host(args);
    // A stop signal makes wz.wait return and wz.stopping() true, so the script can say goodbye.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    host.set_stop_check([] { return g_stop != 0; });
    g_host = &host;
    BotResult r = host.run_file(path);
    if (!r.error.empty()) std::fprintf(stderr, "[bot] error: %s\n", r.error.c_str());
    g_host = nullptr;
    std::fflush(stdout);
    return r.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[bot] error: %s\n", e.what());
    return 1;
  }
}

}  // namespace wz
