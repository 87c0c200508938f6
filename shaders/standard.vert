// Vertex stage shared by every surface shader: skinning, instancing and camera-facing quads.
// The software renderer shades vertices on one thread: keep this stage lean.
#include "common.glsl"

in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
in vec4 a_joints;
in vec4 a_weights;
in vec4 a_inst_m0;
in vec4 a_inst_m1;
in vec4 a_inst_m2;
in vec4 a_inst_m3;
in vec4 a_inst_color;

uniform mat4 u_model;
uniform mat3 u_normal_mat;
#if defined(WZ_BONE_BLOCK)
// Equal figures drawn as one: each instance's normal matrix, then its palette, u_bone_stride
// matrices an instance.
layout(std140) uniform Bones { mat4 u_bone_block[WZ_BONE_BLOCK]; };
uniform int u_bone_stride;
#define WZ_BONE(j) u_bone_block[u_bone_stride * gl_InstanceID + 1 + int(j)]
#elif defined(WZ_SKINNED)
uniform mat4 u_bones[WZ_MAX_BONES];
#define WZ_BONE(j) u_bones[int(j)]
#endif

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_color_lin;
out vec3 v_local;
#ifdef WZ_SHADOWS
// The point in each cascade's shadow map: the sun's projection is orthographic, so the
// coordinates change linearly over a triangle and need not be worked out per pixel.
out vec3 v_shadow0;
out vec3 v_shadow1;
#endif

void main() {
  vec4 pos = vec4(a_position, 1.0);
  vec3 nrm = a_normal;
#if defined(WZ_RIGID_SKIN)
  // Rigid parts: the vertex's one bone, no blend of four (a quarter of the skinning work).
  mat4 skin = WZ_BONE(a_joints.x);
  pos = skin * pos;
  nrm = mat3(skin) * nrm;
#elif defined(WZ_SKINNED)
  mat4 skin = a_weights.x * WZ_BONE(a_joints.x) + a_weights.y * WZ_BONE(a_joints.y) +
              a_weights.z * WZ_BONE(a_joints.z) + a_weights.w * WZ_BONE(a_joints.w);
  pos = skin * pos;
  nrm = mat3(skin) * nrm;
#endif
  mat4 model = u_model;
  vec4 color = a_color;
  mat3 nmat = u_normal_mat;
#ifdef WZ_INSTANCED
  model = u_model * mat4(a_inst_m0, a_inst_m1, a_inst_m2, a_inst_m3);
  color *= a_inst_color;
#ifdef WZ_BONE_BLOCK
  nmat = mat3(u_bone_block[u_bone_stride * gl_InstanceID]);
#else
  nmat = mat3(model);
#endif
#endif
  v_local = pos.xyz;
  vec4 world;
#ifdef WZ_BILLBOARD
  vec3 center = (model * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
  float sx = length(model[0].xyz), sy = length(model[1].xyz);
  vec3 right = vec3(u_view[0][0], u_view[1][0], u_view[2][0]);
  vec3 up = vec3(u_view[0][1], u_view[1][1], u_view[2][1]);
  world = vec4(center + right * pos.x * sx + up * pos.y * sy, 1.0);
  v_normal = normalize(u_camera_pos.xyz - center);
#else
  world = model * pos;
  v_normal = normalize(nmat * nrm);
#endif
  v_world = world.xyz;
  v_uv = a_uv;
  v_color = color;
#ifdef WZ_VERTEX_COLOR
  v_color_lin = vec4(pow(max(color.rgb, vec3(0.0)), vec3(2.2)), color.a);
#else
  v_color_lin = color;
#endif
#ifdef WZ_SHADOWS
  v_shadow0 = (u_shadow_matrix[0] * world).xyz;
  v_shadow1 = (u_shadow_matrix[1] * world).xyz;
#endif
  gl_Position = u_view_proj * world;
}
