#pragma once
// The game's sound set, made from nothing but code and the scores in assets/music: the
// effects, the ambience loops and the music, each rendered to a finished buffer.
#include <string>
#include <vector>

#include "dsp.h"

namespace wz::sound {

enum class Kind { effect, ambience, music };

struct Recipe {
  std::string name;
  Kind kind;
};

// Every sound the game names, in the order they are written.
std::vector<Recipe> recipes();

// One effect or ambience loop by name (an empty buffer for a name it does not know).
Buffer make_effect(const std::string& name);
Buffer make_ambience(const std::string& name);
// A music track from its score text; `error` says what is wrong with a broken score.
Buffer make_music(const std::string& score, std::string* error);

// The loudness every file is brought to.
constexpr double TARGET_DB = -20.0;

}  // namespace wz::sound
