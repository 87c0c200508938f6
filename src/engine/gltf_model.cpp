/*
 * Turns a glTF file into an engine model in two stages. Loading parses the file with tinygltf and
 * copies nodes, images, materials, meshes, skins and clips into plain descriptions, with every
 * node reference renumbered to a parents-first order. Instantiating uploads the descriptions to
 * the GPU on first use and then builds a fresh node tree, skeleton and player that share those GPU
 * meshes and the clips. A node's index in nodes_ is also used as its bone index and its slot in
 * bone_nodes_, so that order must stay the same from reading to instantiation. A per-path cache
 * keeps loaded models.
 */
#include "engine/gltf_model.h"

#include <tiny_gltf.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "core/log.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"
#include "engine/shader_library.h"

namespace wz {

namespace {

// Approximates the sRGB curve with a 2.2 power, so linear 0.5 becomes about 0.73. Negative
// channels are clamped first because pow of a negative base with a fractional exponent gives NaN.
// Alpha is a coverage value and passes through unchanged.
glm::vec4 linear_to_srgb(const glm::vec4& c) {
  return {std::pow(std::max(c.r, 0.0f), 1.0f / 2.2f), std::pow(std::max(c.g, 0.0f), 1.0f / 2.2f),
          std::pow(std::max(c.b, 0.0f), 1.0f / 2.2f), c.a};
}

// Returns 0 for types the reader doesn't handle, such as 2x2 and 3x3 matrices; read() turns that
// into an error.
int component_count(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    case TINYGLTF_TYPE_MAT4:
      return 16;
    default:
      return 0;
  }
}

// Bytes per component, or 0 for an unknown type, which read() refuses before using the size in any
// offset.
int component_size(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

// Everything that reads tinygltf's structures; the file's numbers are checked against the buffer
// sizes before any read, so a corrupt file fails with a message instead of reading past memory.
struct GltfReader {
  // A reference, so the parsed model has to outlive the reader.
  const tinygltf::Model& m;
  // Empty means nothing has failed yet; build() relies on this to tell a missing attribute from a
  // bad one.
  std::string error;

  // Keeps only the first message, which is closest to the cause, and returns false so that callers
  // can fail and return in one statement.
  bool fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }

  // Reads an accessor as floats (integers converted, normalised ones scaled to 0-1 / -1-1).
  bool read(int index, int want, std::vector<float>& out) {
    // The accessor, its view and its buffer are separate indices from the file, and each is
    // checked before it is followed.
    if (index < 0 || index >= int(m.accessors.size())) return fail("accessor out of range");
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    int comps = component_count(a.type);
    int csize = component_size(a.componentType);
    if (comps == 0 || csize == 0) return fail("accessor of unknown type");
    // A want of 0 or less would accept any component count.
    if (want > 0 && comps != want)
      return fail("accessor has " + std::to_string(comps) + " components, " + std::to_string(want) +
                  " needed");
    out.assign(a.count * size_t(comps), 0.0f);
    if (a.bufferView < 0) return true;  // all zero (sparse-only accessors are not used by us)
    if (a.bufferView >= int(m.bufferViews.size())) return fail("buffer view out of range");
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= int(m.buffers.size())) return fail("buffer out of range");
    const std::vector<unsigned char>& data = m.buffers[size_t(v.buffer)].data;
    size_t elem = size_t(comps) * size_t(csize);
    // A byteStride of 0 means the elements are tightly packed. Interleaved data has a larger
    // stride: a float VEC3 is 12 bytes but may repeat every 32.
    size_t stride = v.byteStride ? v.byteStride : elem;
    size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride: 3 float VEC3s at stride 32
    // from offset 0 end at 32 * 2 + 12 = 76. An empty accessor skips the check, since count - 1
    // would wrap around.
    if (a.count > 0) {
      size_t end = start + stride * (a.count - 1) + elem;
      if (end > data.size() || end > v.byteOffset + v.byteLength || stride < elem) {
        return fail("accessor reaches past its buffer");
      }
    }
    for (size_t i = 0; i < a.count; ++i) {
      const unsigned char* p = data.data() + start + stride * i;
      for (int c = 0; c < comps; ++c) {
        const unsigned char* q = p + size_t(c) * size_t(csize);
        float f = 0.0f;
        switch (a.componentType) {
          case TINYGLTF_COMPONENT_TYPE_FLOAT:
            // Multi-byte values are copied out with memcpy because the address inside the byte
            // buffer need not be aligned for the type.
            std::memcpy(&f, q, 4);
            break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            f = a.normalized ? *q / 255.0f : float(*q);
            break;
          case TINYGLTF_COMPONENT_TYPE_BYTE: {
            int8_t s;
            std::memcpy(&s, q, 1);
            // Signed types have one more negative step than positive: -128 / 127 is about -1.008,
            // so the result is clamped to -1. The 16-bit case does the same with -32768.
            f = a.normalized ? std::max(s / 127.0f, -1.0f) : float(s);
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, q, 2);
            f = a.normalized ? s / 65535.0f : float(s);
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, q, 2);
            f = a.normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t s;
            std::memcpy(&s, q, 4);
            f = float(s);
            break;
          }
        }
        // NaN and infinity become 0 here, so later code such as the weight sum and the key time
        // comparison works on finite numbers.
        if (!std::isfinite(f)) f = 0.0f;
        out[i * size_t(comps) + size_t(c)] = f;
      }
    }
    return true;
  }

  // Goes through read() for its range checks and widening, so 8, 16 and 32-bit indices all take
  // the same path.
  bool read_indices(int index, std::vector<uint32_t>& out) {
    if (index < 0 || index >= int(m.accessors.size())) return fail("index accessor out of range");
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (a.type != TINYGLTF_TYPE_SCALAR) return fail("index accessor is not scalar");
    std::vector<float> tmp;
    // Up to 2^24 exact as float; larger meshes are not ours to draw anyway.
    if (!read(index, 1, tmp)) return false;
    out.resize(tmp.size());
    for (size_t i = 0; i < tmp.size(); ++i) out[i] = uint32_t(tmp[i]);
    return true;
  }

  // A full matrix takes precedence over separate translation, rotation and scale. Parts the node
  // leaves out keep the defaults of BoneTransform.
  BoneTransform node_transform(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
      glm::mat4 mat;
      // Both glTF and glm store matrices column by column, so the 16 numbers are copied in order
      // without a transpose.
      for (int i = 0; i < 16; ++i) glm::value_ptr(mat)[i] = float(n.matrix[size_t(i)]);
      return BoneTransform::from_matrix(mat);
    }
    BoneTransform t;
    if (n.translation.size() == 3) {
      t.translation = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    }
    if (n.rotation.size() == 4) {
      // glTF writes quaternions as x, y, z, w while this glm constructor takes w first, hence
      // index 3 in front.
      t.rotation = glm::normalize(glm::quat(float(n.rotation[3]), float(n.rotation[0]),
                                            float(n.rotation[1]), float(n.rotation[2])));
    }
    if (n.scale.size() == 3) t.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    return t;
  }

  // Fills the model in dependency order: nodes first, because skins and animations need the
  // renumbering; images before materials and materials before meshes, because each checks its
  // references against what is already in the output. On failure the output is left half filled,
  // and load() drops it.
  bool build(GltfModel& out) {
    // Node order: depth first from the scene roots, so parents always come first.
    std::vector<int> order;
    // Parent of each node by file index, -1 for none. A second parent is refused, because the
    // engine tree gives each node exactly one.
    std::vector<int> parent_of(m.nodes.size(), -1);
    for (size_t i = 0; i < m.nodes.size(); ++i) {
      for (int c : m.nodes[i].children) {
        if (c < 0 || c >= int(m.nodes.size())) return fail("node child out of range");
        if (parent_of[size_t(c)] != -1) return fail("node with two parents");
        parent_of[size_t(c)] = int(i);
      }
    }
    // Climbs from each node to its root. Without a loop the climb takes fewer steps than there are
    // nodes, so exceeding the node count proves a cycle. This also finds closed loops that no
    // scene root reaches, which the walk below would never visit.
    for (size_t i = 0; i < m.nodes.size(); ++i) {
      size_t steps = 0;
      for (int p = parent_of[i]; p != -1; p = parent_of[size_t(p)]) {
        if (++steps > m.nodes.size()) return fail("node cycle");
      }
    }
    std::vector<int> roots;
    // Without a default scene the first one is used. A file with no scenes at all takes every
    // parentless node as a root.
    int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (scene < int(m.scenes.size())) {
      roots = m.scenes[size_t(scene)].nodes;
    } else {
      for (size_t i = 0; i < m.nodes.size(); ++i) {
        if (parent_of[i] == -1) roots.push_back(int(i));
      }
    }
    // Maps file node index to index in nodes_, with -1 for nodes outside the chosen scene. With
    // root 2 whose only child is 0, remap[2] is 0, remap[0] is 1 and an unrelated node 1 stays -1.
    std::vector<int> remap(m.nodes.size(), -1);
    std::vector<char> seen(m.nodes.size(), 0);
    std::function<bool(int, int)> visit = [&](int n, int parent) {
      if (n < 0 || n >= int(m.nodes.size())) return fail("scene node out of range");
      // Also reached when a scene lists a node twice, or lists as a root a node that sits below
      // another root.
      if (seen[size_t(n)]) return fail("node cycle");
      seen[size_t(n)] = 1;
      remap[size_t(n)] = int(order.size());
      order.push_back(n);
      GltfModel::NodeDesc d;
      const tinygltf::Node& src = m.nodes[size_t(n)];
      d.name = src.name.empty() ? "node_" + std::to_string(n) : src.name;
      d.parent = parent;
      d.local = node_transform(src);
      // Mesh and skin numbers need no remapping, since meshes_ and skins_ keep the file's order
      // with one entry per source item. A number out of range becomes -1 and the node is kept
      // without it.
      d.mesh = src.mesh >= 0 && src.mesh < int(m.meshes.size()) ? src.mesh : -1;
      d.skin = src.skin >= 0 && src.skin < int(m.skins.size()) ? src.skin : -1;
      int self = int(out.nodes_.size());
      // Pushed before its children are visited, so a parent's index is always smaller than its
      // child's. instantiate() depends on this when it looks up the parent node.
      out.nodes_.push_back(d);
      for (int c : src.children) {
        if (!visit(c, self)) return false;
      }
      return true;
    };
    for (int r : roots) {
      if (!visit(r, -1)) return false;
    }

    // Images: decoded by the loader into RGBA or fewer channels; kept as RGBA8.
    for (const tinygltf::Image& img : m.images) {
      // An image that fails the check below is still pushed, without pixels, so that texture
      // sources keep pointing at the right entries.
      Image im;
      int comps = img.component;
      if (img.width > 0 && img.height > 0 && comps >= 1 && comps <= 4 && img.bits == 8 &&
          img.image.size() >= size_t(img.width) * img.height * comps) {
        im.width = img.width;
        im.height = img.height;
        im.pixels.resize(size_t(im.width) * im.height * 4);
        for (size_t p = 0; p < size_t(im.width) * im.height; ++p) {
          const unsigned char* s = img.image.data() + p * comps;
          uint8_t* d = im.pixels.data() + p * 4;
          // One or two channels mean grey, or grey with alpha: (90, 128) expands to (90, 90, 90,
          // 128). Images without alpha get 255, fully opaque.
          d[0] = s[0];
          d[1] = comps > 2 ? s[1] : s[0];
          d[2] = comps > 2 ? s[2] : s[0];
          d[3] = comps == 4 ? s[3] : (comps == 2 ? s[1] : 255);
        }
      }
      out.images_.push_back(std::move(im));
    }

    for (const tinygltf::Material& src : m.materials) {
      GltfModel::MaterialDesc d;
      Material& mat = d.material;
      const auto& pbr = src.pbrMetallicRoughness;
      glm::vec4 base(1.0f);
      for (int i = 0; i < 4 && i < int(pbr.baseColorFactor.size()); ++i) {
        base[i] = float(pbr.baseColorFactor[size_t(i)]);
      }
      // glTF colour factors are linear, so they are converted on the way into the material.
      // Metallic and roughness are plain amounts and are copied as they are.
      mat.albedo = linear_to_srgb(base);
      mat.metallic = float(pbr.metallicFactor);
      mat.roughness = float(pbr.roughnessFactor);
      if (src.emissiveFactor.size() == 3) {
        glm::vec3 e(src.emissiveFactor[0], src.emissiveFactor[1], src.emissiveFactor[2]);
        // Splits the emissive factor into a colour whose brightest channel is 1 and a separate
        // strength. (0.5, 0.25, 0) gives energy 0.5 and linear colour (1, 0.5, 0), stored as about
        // (1, 0.73, 0). Black is skipped to avoid dividing by zero.
        float energy = std::max(e.r, std::max(e.g, e.b));
        if (energy > 0.0f) {
          mat.emission = glm::vec3(linear_to_srgb(glm::vec4(e / energy, 1.0f)));
          mat.emission_energy = energy;
        }
      }
      if (src.alphaMode == "BLEND") mat.blend = BlendMode::kAlpha;
      if (src.alphaMode == "MASK") mat.alpha_cutout = float(src.alphaCutoff);
      mat.two_sided = src.doubleSided;
      // A material names a texture, and the texture names an image. If either step is out of range
      // or the image has no pixels, the material keeps its base colour alone.
      int tex = pbr.baseColorTexture.index;
      if (tex >= 0 && tex < int(m.textures.size())) {
        int source = m.textures[size_t(tex)].source;
        if (source >= 0 && source < int(out.images_.size()) &&
            !out.images_[size_t(source)].empty()) {
          d.image = source;
        }
      }
      out.materials_.push_back(d);
    }

    for (const tinygltf::Mesh& src : m.meshes) {
      GltfModel::MeshDesc md;
      md.name = src.name;
      for (const tinygltf::Primitive& prim : src.primitives) {
        // A mode of -1 means the file gave none, which glTF defines as triangles. Points, lines,
        // strips and fans are passed over without failing the load.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) return fail("primitive without positions");
        GltfModel::Primitive p;
        std::vector<float> f;
        if (!read(pos->second, 3, f)) return false;
        // The vertex count is set by the positions; the other attributes are held to it.
        size_t n = f.size() / 3;
        for (size_t i = 0; i < n; ++i)
          p.data.positions.push_back({f[i * 3], f[i * 3 + 1], f[i * 3 + 2]});
        // Reads an attribute into the shared buffer f, overwriting the previous one, so each
        // result is copied out before the next call. False means either absent or bad; only the
        // bad case sets error, which is checked once after all attributes.
        auto attr = [&](const char* name, int comps) -> bool {
          auto it = prim.attributes.find(name);
          if (it == prim.attributes.end()) return false;
          if (!read(it->second, comps, f) || f.size() != n * size_t(comps)) {
            fail(std::string("bad ") + name + " attribute");
            return false;
          }
          return true;
        };
        if (attr("NORMAL", 3)) {
          for (size_t i = 0; i < n; ++i)
            p.data.normals.push_back({f[i * 3], f[i * 3 + 1], f[i * 3 + 2]});
        }
        if (attr("TEXCOORD_0", 2)) {
          for (size_t i = 0; i < n; ++i) p.data.uvs.push_back({f[i * 2], f[i * 2 + 1]});
        }
        auto color = prim.attributes.find("COLOR_0");
        if (color != prim.attributes.end() && color->second >= 0 &&
            color->second < int(m.accessors.size())) {
          // Colours may have three or four components, so the count comes from the accessor and
          // the helper above doesn't fit. Three-component colours get alpha 1. A count that
          // doesn't match the vertices leaves the mesh uncoloured.
          int comps = component_count(m.accessors[size_t(color->second)].type);
          if ((comps == 3 || comps == 4) && read(color->second, comps, f) &&
              f.size() == n * size_t(comps)) {
            for (size_t i = 0; i < n; ++i) {
              glm::vec4 c(f[i * comps], f[i * comps + 1], f[i * comps + 2],
                          comps == 4 ? f[i * comps + 3] : 1.0f);
              p.data.colors.push_back(linear_to_srgb(c));
            }
          }
        }
        // These numbers index the skin's joint list, not the nodes, so they are not remapped.
        if (attr("JOINTS_0", 4)) {
          for (size_t i = 0; i < n; ++i)
            p.data.joints.push_back({f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]});
          if (attr("WEIGHTS_0", 4)) {
            for (size_t i = 0; i < n; ++i) {
              glm::vec4 w(f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]);
              float sum = w.x + w.y + w.z + w.w;
              // Weights are rescaled to sum to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). A
              // vertex with no usable weight follows its first joint entirely.
              p.data.weights.push_back(sum > 1e-6f ? w / sum : glm::vec4(1, 0, 0, 0));
            }
          } else {
            // Joints are useless without weights, so the two arrays are kept or dropped together.
            p.data.joints.clear();
          }
        }
        // Catches the bad attributes that the helper could only report as false.
        if (!error.empty()) return false;
        if (prim.indices >= 0 && !read_indices(prim.indices, p.data.indices)) return false;
        std::string why;
        if (!p.data.validate(&why)) return fail("mesh " + src.name + ": " + why);
        // -1 makes instantiate() use its plain fallback material.
        p.material =
            prim.material >= 0 && prim.material < int(out.materials_.size()) ? prim.material : -1;
        md.primitives.push_back(std::move(p));
      }
      out.meshes_.push_back(std::move(md));
    }

    for (const tinygltf::Skin& src : m.skins) {
      GltfModel::SkinDesc sd;
      sd.name = src.name;
      for (int j : src.joints) {
        // A joint outside the chosen scene has no bone to follow, so the skin fails the load.
        // Dropping it instead would shift the joint numbers stored in the vertices.
        if (j < 0 || j >= int(remap.size()) || remap[size_t(j)] < 0)
          return fail("skin joint out of range");
        sd.joints.push_back(remap[size_t(j)]);
      }
      if (sd.joints.size() > size_t(ShaderLibrary::MAX_BONES)) {
        return fail("skin has " + std::to_string(sd.joints.size()) + " joints, at most " +
                    std::to_string(ShaderLibrary::MAX_BONES) + " can be drawn");
      }
      // Without matrices in the file each joint gets the identity, as glTF prescribes. Extra
      // matrices are tolerated, too few are not.
      sd.inverse_binds.assign(sd.joints.size(), glm::mat4(1.0f));
      if (src.inverseBindMatrices >= 0) {
        std::vector<float> f;
        if (!read(src.inverseBindMatrices, 16, f)) return false;
        if (f.size() < sd.joints.size() * 16) return fail("too few inverse bind matrices");
        for (size_t j = 0; j < sd.joints.size(); ++j) {
          // Matrix j starts at float j * 16, so joint 2 reads floats 32 to 47.
          std::memcpy(glm::value_ptr(sd.inverse_binds[j]), f.data() + j * 16, sizeof(glm::mat4));
        }
      }
      out.skins_.push_back(std::move(sd));
    }

    int unnamed = 0;
    for (const tinygltf::Animation& src : m.animations) {
      auto clip = std::make_shared<AnimationClip>();
      // The counter advances only for unnamed clips, so an unnamed clip after a named one is still
      // animation_0.
      clip->name = src.name.empty() ? "animation_" + std::to_string(unnamed++) : src.name;
      for (const tinygltf::AnimationChannel& ch : src.channels) {
        if (ch.sampler < 0 || ch.sampler >= int(src.samplers.size()))
          return fail("bad animation sampler");
        // A channel aimed at a node outside the scene is skipped, since nothing there would be
        // drawn or moved.
        if (ch.target_node < 0 || ch.target_node >= int(remap.size()) ||
            remap[size_t(ch.target_node)] < 0) {
          continue;
        }
        AnimationTrack track;
        track.bone = remap[size_t(ch.target_node)];
        int comps = 3;
        if (ch.target_path == "translation") {
          track.path = TrackPath::kTranslation;
        } else if (ch.target_path == "rotation") {
          track.path = TrackPath::kRotation;
          comps = 4;
        } else if (ch.target_path == "scale") {
          track.path = TrackPath::kScale;
        } else {
          continue;  // morph weights are not drawn
        }
        const tinygltf::AnimationSampler& s = src.samplers[size_t(ch.sampler)];
        std::vector<float> times, values;
        if (!read(s.input, 1, times) || !read(s.output, comps, values)) return false;
        bool cubic = s.interpolation == "CUBICSPLINE";
        track.step = s.interpolation == "STEP";
        // Cubic keys take three values each. For key 2 of a cubic translation the value starts at
        // float (2 * 3 + 1) * 3 = 21; without tangents it would be 2 * 3 = 6.
        size_t per_key = cubic ? 3 : 1;
        if (values.size() < times.size() * per_key * size_t(comps))
          return fail("animation output too short");
        for (size_t k = 0; k < times.size(); ++k) {
          // Times must not decrease, but equal neighbours are accepted. The clip length below
          // relies on this order, taking the last key as the latest.
          if (k > 0 && times[k] < times[k - 1]) return fail("animation times go backwards");
          // A cubic key stores in-tangent, value, out-tangent: the value is enough here.
          const float* v = values.data() + (k * per_key + (cubic ? 1 : 0)) * size_t(comps);
          track.values.push_back(glm::vec4(v[0], v[1], v[2], comps == 4 ? v[3] : 0.0f));
          track.times.push_back(times[k]);
        }
        // An empty track is dropped before back() is called on its times.
        if (track.times.empty()) continue;
        clip->length = std::max(clip->length, track.times.back());
        clip->tracks.push_back(std::move(track));
      }
      out.clips_.push_back(clip);
    }
    return true;
  }
};

// Returns null on failure and writes the reason to error when the caller passed one. The result
// holds its own copies, so tinygltf's model can go away on return.
std::shared_ptr<GltfModel> GltfModel::load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<GltfModel> {
    if (error) *error = why;
    return nullptr;
  };
  std::error_code ec;
  // The error_code overload makes a path that can't be examined count as missing instead of
  // throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file");
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  bool ok = false;
  bool binary = path.size() > 4 && (path.compare(path.size() - 4, 4, ".glb") == 0 ||
                                    path.compare(path.size() - 4, 4, ".GLB") == 0);
  // tinygltf reports most faults as values, but its JSON layer may still throw on odd input.
  try {
    ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                : loader.LoadASCIIFromFile(&model, &err, &warn, path);
  } catch (const std::exception& e) {
    return fail(std::string("unreadable: ") + e.what());
  }
  if (!ok) return fail(err.empty() ? "not a valid glTF file" : err);
  auto out = std::shared_ptr<GltfModel>(new GltfModel());
  out->path_ = path;
  // Braces set the model reference and an empty error.
  GltfReader reader{model, {}};
  if (!reader.build(*out)) return fail(reader.error);
  return out;
}

namespace {
// A function-local static, so the map is constructed on first use.
std::map<std::string, std::shared_ptr<GltfModel>>& model_cache() {
  static std::map<std::string, std::shared_ptr<GltfModel>> cache;
  return cache;
}
}  // namespace

// The key is the path exactly as given, so two spellings of one file are loaded separately.
std::shared_ptr<GltfModel> GltfModel::load_cached(const std::string& path) {
  auto& cache = model_cache();
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  std::string error;
  auto model = load(path, &error);
  if (!model) log_warning("model skipped: %s: %s", path.c_str(), error.c_str());
  // A failed load is stored too, as null, so a broken file is read and logged once and later calls
  // return null at once.
  cache[path] = model;
  return model;
}

// Models still held elsewhere stay alive through their shared pointers; the next load_cached()
// reads the file again, including ones that failed before.
void GltfModel::clear_cache() {
  model_cache().clear();
}

// Returns the first match in parents-first order, or -1. Names need not be unique.
int GltfModel::find_node(const std::string& name) const {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].name == name) return int(i);
  }
  return -1;
}

// Counts each mesh once, however many nodes show it.
size_t GltfModel::triangle_count() const {
  size_t n = 0;
  for (const MeshDesc& m : meshes_) {
    for (const Primitive& p : m.primitives) n += p.data.triangle_count();
  }
  return n;
}

// Creates the GPU side once per model, on the first instantiate(). The flag is set only after
// everything succeeds, so a failed attempt is repeated on the next call; clearing the materials
// first keeps that repeat from adding them twice.
bool GltfModel::upload() const {
  if (uploaded_) return true;
  gpu_materials_.clear();
  for (MaterialDesc& d : materials_) {
    // Works on a copy, so the texture is attached to the GPU material while the description stays
    // as loaded.
    auto mat = std::make_shared<Material>(d.material);
    if (d.image >= 0) mat->albedo_texture = make_texture(images_[size_t(d.image)], true);
    gpu_materials_.push_back(mat);
  }
  for (const MeshDesc& md : meshes_) {
    for (const Primitive& p : md.primitives) {
      std::string why;
      // The mesh handle is a lazily filled cache inside otherwise constant data, hence the cast.
      auto& gpu = const_cast<Primitive&>(p).gpu;
      gpu = Mesh::create(p.data, &why);
      if (!gpu) {
        log_warning("model skipped: %s: mesh %s: %s", path_.c_str(), md.name.c_str(), why.c_str());
        return false;
      }
    }
  }
  uploaded_ = true;
  return true;
}

// Builds an independent figure with its own nodes, skeleton and player, or returns null when the
// upload fails.
std::unique_ptr<ModelNode> GltfModel::instantiate() const {
  if (!upload()) return nullptr;
  std::string stem = std::filesystem::path(path_).stem().string();
  auto root = std::make_unique<ModelNode>(stem);
  root->source_path_ = path_;
  auto fallback = std::make_shared<Material>();
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const NodeDesc& d = nodes_[i];
    // Bones are added in node order, so that the bone numbers stored in the animation tracks refer
    // to the same nodes.
    root->skeleton_.add_bone(d.name, d.parent, d.local);
  }
  // Translates the model's skin numbers to the ids the skeleton hands out.
  std::vector<int> skin_ids;
  for (const SkinDesc& s : skins_) {
    Skin skin;
    skin.joints = s.joints;
    skin.inverse_binds = s.inverse_binds;
    skin_ids.push_back(root->skeleton_.add_skin(std::move(skin)));
  }
  root->bone_nodes_.resize(nodes_.size(), nullptr);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const NodeDesc& d = nodes_[i];
    std::unique_ptr<Node> node;
    if (d.mesh >= 0) {
      auto mn = std::make_unique<MeshNode>(d.name);
      for (const Primitive& p : meshes_[size_t(d.mesh)].primitives) {
        MaterialPtr mat = p.material >= 0 ? gpu_materials_[size_t(p.material)] : fallback;
        // glTF vertex colours multiply the base colour. The variant is made once per model, so
        // equal figures share their materials (and caches keyed by material stay valid).
        if (!p.data.colors.empty() && !mat->vertex_color_albedo && p.material >= 0) {
          // Sizes the list on the first need and changes nothing later, so variants already made
          // survive. Surfaces without vertex colours keep the unmodified material.
          vertex_color_materials_.resize(gpu_materials_.size());
          MaterialPtr& shared = vertex_color_materials_[size_t(p.material)];
          if (!shared) {
            shared = mat->clone();
            shared->vertex_color_albedo = true;
          }
          mat = shared;
        } else if (!p.data.colors.empty() && !mat->vertex_color_albedo) {
          // The fallback belongs to this call only, so its coloured variant is made per surface
          // and not stored.
          mat = mat->clone();
          mat->vertex_color_albedo = true;
        }
        mn->surfaces.push_back({p.gpu, mat, nullptr});
      }
      node = std::move(mn);
    } else {
      node = std::make_unique<Node>(d.name);
    }
    // The node starts from the same local transform as its bone, so both begin in the file's rest
    // pose.
    node->set_position(d.local.translation);
    node->set_rotation(d.local.rotation);
    node->set_scale(d.local.scale);
    // The parent's slot is already filled because parents come first. The tree owns the nodes;
    // bone_nodes_ only points at them.
    Node* parent = d.parent >= 0 ? root->bone_nodes_[size_t(d.parent)] : root.get();
    root->bone_nodes_[i] = parent->add_child(std::move(node));
  }
  root->skeleton_.update();
  // Skins are attached in a second pass, once every bone and skin has been added and the skeleton
  // updated, because each mesh node receives the address of a palette inside the root's skeleton.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const NodeDesc& d = nodes_[i];
    if (d.mesh >= 0 && d.skin >= 0) {
      // The cast holds because the loop above made a MeshNode for every node with a mesh.
      auto* mn = static_cast<MeshNode*>(root->bone_nodes_[i]);
      mn->set_skin(&root->skeleton_.palette(skin_ids[size_t(d.skin)]), root.get());
    }
  }
  // Clips are shared between all figures of the model, so changing one would affect them all.
  for (const auto& clip : clips_) root->player_.add_clip(clip);
  return root;
}

}  // namespace wz
