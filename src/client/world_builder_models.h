#pragma once
// Stand-ins for the nature models the world names (trees, rocks, dead trees, grass, flowers,
// ferns, bushes, mushrooms): low-poly meshes with vertex colours, about the size and colour of
// the real ones, used when no model file lies under assets/. Pure CPU data; each stand-in's
// shape is fixed by its name, so every client draws the same one.
#include <string_view>
#include <vector>

#include "engine/mesh.h"

namespace wz::WorldModels {

struct StandIn {
  MeshData mesh;            // vertex colours carry the look
  bool two_sided = false;   // thin blades and leaves
  bool leaf_cover = false;  // takes the leaf material (alpha cut-out) when drawn as a bush
};

// The stand-in for a model name; an empty mesh for a name it does not know.
StandIn stand_in(std::string_view model);
// Every nature model name the world's tables use.
const std::vector<std::string_view>& nature_models();
// A plain house for whole-building models without a kit plan (w x d metres, walls and roof).
MeshData building_stand_in();

}  // namespace wz::WorldModels
