#include "core/log.h"

#include <cstdio>
#include <string>

namespace wz {

static LogSink g_sink = nullptr;

void set_log_sink(LogSink sink) {
  g_sink = sink;
}

static void emit(FILE* out, const char* fmt, va_list ap) {
  char buf[1024];
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  std::string line;
  if (n >= int(sizeof buf)) {
    line.resize(size_t(n) + 1);
    std::vsnprintf(line.data(), line.size(), fmt, copy);
    line.resize(size_t(n));
  } else {
    line.assign(buf, n > 0 ? size_t(n) : 0);
  }
  va_end(copy);
  if (g_sink) {
    g_sink(line.c_str());
    return;
  }
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

void log_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(stdout, fmt, ap);
  va_end(ap);
}

void log_warning(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(stdout, fmt, ap);
  va_end(ap);
}

void log_error(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(stderr, fmt, ap);
  va_end(ap);
}

}  // namespace wz
