#pragma once
// Log lines, one printf-style line per call, flushed at once so that an operator's log (or a test
// reading the server's output) sees them as they happen.
#include <cstdarg>
#include <string>
#include <string_view>

namespace wz {

void log_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// What the client tells the player's terminal (connecting, connected, lost, reconnecting,
// errors): to standard error, so it never mixes with what a script reads from standard output.
void log_status(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Warnings of the record store and similar: same stream, same format.
void log_warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// What stops the program (a bad option, a port it cannot listen on): to standard error.
void log_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// How lines are written. `plain`: the text alone on standard output (errors on standard error),
// as the client and the bot print. `stamped`: a UTC time stamp and the level before the text,
// warnings and errors on standard error (the server). `json`: one JSON object a line with the
// fields time, level and msg, for log collectors (`--log-json`).
enum class LogStyle { plain, stamped, json };
void set_log_style(LogStyle style);
// One line of that style (without its line end), e.g. "2026-12-30T14:52:01.123Z warn text".
std::string log_format(LogStyle style, std::string_view level, std::string_view text,
                       std::string_view stamp);

// Tests capture what would be printed (the text alone, whatever the style).
using LogSink = void (*)(const char* line);
void set_log_sink(LogSink sink);

}  // namespace wz
