#pragma once
// Log lines go to standard output, one printf-style line per call, flushed at once so that an
// operator's log (or a test reading the server's output) sees them as they happen.
#include <cstdarg>

namespace wz {

void log_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Warnings of the record store and similar: same stream, same format.
void log_warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// What stops the program (a bad option, a port it cannot listen on): to standard error.
void log_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Tests capture what would be printed.
using LogSink = void (*)(const char* line);
void set_log_sink(LogSink sink);

}  // namespace wz
