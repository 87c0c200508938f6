#pragma once
// What the server tells an operator's monitoring: the Prometheus text format for GET /metrics
// and the health answer for GET /healthz. Both are read between ticks on the loop thread and
// cost a few microseconds, so scraping cannot slow the world.
#include <cstdint>
#include <string>

#include "net/http_endpoint.h"

namespace wz {

class ServerWorld;
class NetServer;
class ServerStatus;

struct MetricsSource {
  const ServerWorld* world = nullptr;
  const NetServer* net = nullptr;
  const ServerStatus* status = nullptr;
  int64_t ticks_skipped = 0;
  double uptime = 0.0;           // seconds since the start
  double since_last_tick = 0.0;  // seconds since the last tick ended
};

// A tick older than this makes the server unhealthy: the world has stalled.
inline constexpr double HEALTH_TICK_AGE = 2.0;

std::string metrics_text(const MetricsSource& src);
// 200 "ok" while the world ticks and no save is failing; 503 with the reason otherwise.
HttpReply health_reply(const MetricsSource& src);
// /metrics, /healthz, else 404.
HttpReply metrics_reply(const MetricsSource& src, std::string_view path);

}  // namespace wz
