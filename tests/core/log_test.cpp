#include "core/log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace wz {
namespace {

TEST(Log, StampedAndJsonLinesCarryTimeLevelAndTheWholeText) {
  const std::string stamp = "2026-12-30T14:52:01.123Z";
  EXPECT_EQ(log_format(LogStyle::plain, "info", "[server] join Eike", stamp), "[server] join Eike");
  EXPECT_EQ(log_format(LogStyle::stamped, "warn", "[server] save failed: x", stamp),
            "2026-12-30T14:52:01.123Z warn [server] save failed: x");

  // Quotes, a line break and a broken UTF-8 byte stay one valid JSON line.
  const std::string text = "say \"hi\"\nnext \xC3";
  const std::string line = log_format(LogStyle::json, "error", text, stamp);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  nlohmann::json j = nlohmann::json::parse(line);
  EXPECT_EQ(j["time"], stamp);
  EXPECT_EQ(j["level"], "error");
  EXPECT_EQ(j["msg"].get<std::string>().substr(0, 14), "say \"hi\"\nnext ");
}

}  // namespace
}  // namespace wz
