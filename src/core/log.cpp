/*
 * Formats printf-style messages and writes them to standard output or standard error. The public
 * log functions only pick a level and pass their va_list to emit, which formats the text and gives
 * it to the sink if one is set; otherwise it chooses the stream and has log_format add stamp and
 * level unless the style is plain. Sink and style are globals without a lock, so set them before
 * other threads log.
 */
#include "core/log.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

namespace wz {

namespace {

LogSink g_sink = nullptr;
LogStyle g_style = LogStyle::plain;

enum class Level { info, status, warning, error };

const char* level_name(Level level) {
  switch (level) {
    case Level::warning:
      return "warn";
    case Level::error:
      return "error";
    // Status lines are labelled "info" too; that level differs only in the stream emit picks.
    default:
      return "info";
  }
}

// 2026-12-30T14:52:01.123Z
std::string utc_stamp() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  gmtime_r(&tv.tv_sec, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                int(tv.tv_usec / 1000));
  return buf;
}

std::string format(const char* fmt, va_list ap) {
  char buf[1024];
  va_list copy;
  // The first vsnprintf uses up `ap`, so a second pass needs its own copy.
  va_copy(copy, ap);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  std::string line;
  // n is the full length without the closing zero: 1023 still fits, while 1024 was cut and is
  // formatted again into 1025 bytes. A negative n, a formatting error, gives an empty line.
  if (n >= int(sizeof buf)) {
    line.resize(size_t(n) + 1);
    std::vsnprintf(line.data(), line.size(), fmt, copy);
    line.resize(size_t(n));
  } else {
    line.assign(buf, n > 0 ? size_t(n) : 0);
  }
  va_end(copy);
  return line;
}

void emit(Level level, const char* fmt, va_list ap) {
  std::string text = format(fmt, ap);
  if (g_sink) {
    g_sink(text.c_str());
    return;
  }
  FILE* out = level == Level::error || level == Level::status ||
                      (level == Level::warning && g_style != LogStyle::plain)
                  ? stderr
                  : stdout;
  std::string line = g_style == LogStyle::plain
                         ? std::move(text)
                         : log_format(g_style, level_name(level), text, utc_stamp());
  line += '\n';
  // Text and line end go out in one call, so lines from several threads do not mix within the
  // stream.
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

}  // namespace

std::string log_format(LogStyle style, std::string_view level, std::string_view text,
                       std::string_view stamp) {
  switch (style) {
    case LogStyle::stamped:
      return std::string(stamp) + " " + std::string(level) + " " + std::string(text);
    case LogStyle::json:
      // Invalid UTF-8 in a message is replaced, where dump would throw by default.
      return nlohmann::json{{"time", stamp}, {"level", level}, {"msg", text}}.dump(
          -1, ' ', false, nlohmann::json::error_handler_t::replace);
    default:
      return std::string(text);
  }
}

void set_log_sink(LogSink sink) {
  g_sink = sink;
}

void set_log_style(LogStyle style) {
  g_style = style;
}

void log_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(Level::info, fmt, ap);
  va_end(ap);
}

void log_status(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(Level::status, fmt, ap);
  va_end(ap);
}

void log_warning(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(Level::warning, fmt, ap);
  va_end(ap);
}

void log_error(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(Level::error, fmt, ap);
  va_end(ap);
}

}  // namespace wz
