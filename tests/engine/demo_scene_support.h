#pragma once
// A small world that shows every part of the 3D engine at once: a terrain grid blended by vertex
// colours, instanced trees, a lake, a skinned figure playing a clip with meshes on its bones,
// particles, point light, 3D text and the named shaders. The render test and the frame-time
// benchmark draw it; it also serves to look at engine changes by eye.
#include <string>

namespace wz {

class Scene;
class Camera;
class Font;
class ModelNode;
class ParticleEmitter;
class Text3d;
class MeshInstances;

struct DemoOptions {
  std::string model_path;   // the skinned test figure (assets/test/figure.gltf)
  Font* font = nullptr;     // 3D text is left out without one
  int terrain_cells = 128;  // per side; 128 gives 32768 triangles
  int trees = 280;
};

struct DemoScene {
  ModelNode* figure = nullptr;  // null when the model file is missing or broken
  ParticleEmitter* fire = nullptr;
  ParticleEmitter* motes = nullptr;
  Text3d* title = nullptr;
  MeshInstances* crowns = nullptr;
  long triangles = 0;  // drawn per frame when everything is in view (instances counted)
};

// Height of the demo terrain at a point (flat around the origin where the figure stands).
float demo_height(float x, float z);
// Fills the scene (and sets its environment and sun) and places the camera. Needs a GL context.
DemoScene build_demo_scene(Scene& scene, Camera& camera, const DemoOptions& options);

}  // namespace wz
