#pragma once
// The bot host: one embedded Lua 5.4 state with the full standard libraries and the `wz` table
// (the bot API, described in bots/README.md), one client connection on its own event loop, and
// the queues the script reads. The script only ever runs from the host's own calls into it, so
// network handlers never run Lua code and a script error can never leave the host half-way
// through a message.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/args.h"
#include "core/record.h"
#include "core/vec2.h"

struct lua_State;

namespace wz {

class NetClient;

// The outcome of one script: the exit code of the bot process and, on failure, why.
struct BotResult {
  int code = 0;
  std::string error;
};

class BotHost {
 public:
  explicit BotHost(Args args = {});
  ~BotHost();
  BotHost(const BotHost&) = delete;
  BotHost& operator=(const BotHost&) = delete;

  // Loads the script file and calls its global `run` with the arguments (already Lua values
  // pushed by the caller through push_run_args, or the eight bot arguments of the program).
  // The result's code is the script's: 0 when `run` returns nothing, true or 0; 1 when it
  // returns false or raises an error; the number given to os.exit or returned by `run`.
  BotResult run_file(const std::string& path);
  // Runs a chunk of Lua text (for tests and tools); same result rules, without calling `run`.
  BotResult run_text(const std::string& text, const std::string& chunk_name = "=bot");

  // Ends waiting early (a stop signal): wz.wait returns at once and wz.stopping() is true.
  void request_stop() { stop_requested_ = true; }
  // Asked while waiting; true counts as a stop request (the bot mode checks its signal flag).
  void set_stop_check(std::function<bool()> check) { stop_check_ = std::move(check); }
  const Args& args() const { return args_; }
  // Breaks into a script that does not wait (a loop without wz calls): it fails with
  // "interrupted" at its next Lua instruction. Safe to call from a signal handler.
  void interrupt();

  // ---- state the API reads and writes (public for the binding functions) ----
  struct State;
  State& state() { return *state_; }

 private:
  BotResult finish(int status, bool call_run);

  Args args_;
  std::unique_ptr<State> state_;
  lua_State* L_ = nullptr;
  bool stop_requested_ = false;
  std::function<bool()> stop_check_;
};

}  // namespace wz
