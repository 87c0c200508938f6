#pragma once
// What the service files share: the colours of their `rune` notices, and the reading of chat
// lines and of the numbers inside chat commands.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/net_types.h"
#include "rules/game_data.h"

namespace wz::notes {

constexpr Colour colour(const GameData::Rgb& c) {
  return {float(c[0]), float(c[1]), float(c[2]), 1.0f};
}

inline constexpr Colour SMITH_WORK{1.0f, 0.8f, 0.4f, 1.0f};  // runes out, a new socket
inline constexpr Colour UPGRADE_OK{1.0f, 0.78f, 0.3f, 1.0f};
inline constexpr Colour UPGRADE_FAIL{0.8f, 0.6f, 0.5f, 1.0f};
inline constexpr Colour UPGRADE_DROP{1.0f, 0.4f, 0.3f, 1.0f};
inline constexpr Colour GATHER_LEVEL{0.6f, 0.95f, 0.75f, 1.0f};
inline constexpr Colour VICTORY{1.0f, 0.75f, 0.3f, 1.0f};
inline constexpr Colour PURCHASE{1.0f, 0.85f, 0.4f, 1.0f};  // home, horse, the shrine's reward
inline constexpr Colour TAILOR{0.95f, 0.8f, 0.9f, 1.0f};

// A whole decimal integer ("-3" included); anything else, or nothing, counts as 0.
int64_t number(std::string_view word);
// A chat line as the world passes it on: trimmed, control characters turned into blanks (a line
// stays one line), cut to its first CHAT_MAX_CHARS characters without halving one.
std::string clean_chat(std::string_view raw);

}  // namespace wz::notes
