// Inputs and helpers of the built-in surface, shared by the named shaders that build on it.
// Features (WZ_TEXTURE, WZ_VERTEX_COLOR, WZ_FOG, ...) are defined per program by the renderer.
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;      // as the mesh gives it (the terrain reads weights from it)
in vec4 v_color_lin;  // the same converted from sRGB, for colouring
in vec3 v_local;

uniform vec4 u_albedo;        // linear colour and opacity
uniform sampler2D u_albedo_tex;
uniform vec4 u_emission;      // linear rgb times energy
uniform vec2 u_mr;            // metallic, roughness
uniform float u_cutout;       // alpha below which fragments go (WZ_CUTOUT)
uniform float u_triplanar;    // texture repeats per metre (WZ_TRIPLANAR)

// The texture projected along the world's axes, blended by the fourth power of the normal's
// parts. Two lookups instead of three: the axis with the least weight is left out and its
// weight taken from the other two, which changes nothing where the normal lies in a plane of
// two axes (every wall, turned or not; level roofs) and keeps the blend seamless elsewhere.
// The normal needs no normalizing: the weights are shares.
vec4 wz_triplanar(sampler2D tex, vec3 world, vec3 n, float scale) {
  vec3 w = n * n;
  w *= w;
  bool x_least = w.x <= w.y && w.x <= w.z;
  bool z_least = !x_least && w.z <= w.y;
  float least = min(w.x, min(w.y, w.z));
  // First lookup along x (or y when x weighs least), second along z (or y when z does).
  vec2 uv_a = x_least ? world.xz : world.zy;
  vec2 uv_b = z_least ? world.xz : world.xy;
  float w_a = (x_least ? w.y : w.x) - least + 1e-6;
  float w_b = (z_least ? w.y : w.z) - least + 1e-6;
  vec4 a = texture(tex, uv_a * scale);
  vec4 b = texture(tex, uv_b * scale);
  return (a * w_a + b * w_b) / (w_a + w_b);
}

vec3 wz_normal() {
  vec3 n = normalize(v_normal);
  return gl_FrontFacing ? n : -n;
}

vec4 wz_base_color() {
  vec4 base = u_albedo;
#ifdef WZ_VERTEX_COLOR
  base *= v_color_lin;
#endif
#if defined(WZ_TEXTURE) && defined(WZ_TRIPLANAR)
  base *= wz_triplanar(u_albedo_tex, v_world, v_normal, u_triplanar);
#elif defined(WZ_TEXTURE)
  base *= texture(u_albedo_tex, v_uv);
#endif
  return base;
}

// Fog, and for additive surfaces a fade toward black instead of toward the fog colour.
vec4 wz_finish(vec3 color, float alpha) {
#if defined(WZ_FOG) && defined(WZ_ADDITIVE)
  color *= 1.0 - wz_fog_amount(v_world);
#elif defined(WZ_FOG)
  color = wz_fog(color, v_world);
#endif
  return vec4(color, alpha);
}
