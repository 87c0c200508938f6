// Inputs and helpers of the built-in surface, shared by the named shaders that build on it.
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_local;

uniform vec4 u_albedo;        // sRGB colour and opacity
uniform sampler2D u_albedo_tex;
uniform int u_has_albedo_tex;
uniform int u_vertex_color;
uniform vec4 u_emission;      // linear rgb times energy
uniform vec2 u_mr;            // metallic, roughness
uniform int u_unshaded;
uniform float u_cutout;       // < 0: off
uniform float u_triplanar;    // > 0: world-space mapping at this scale
uniform int u_fog_on;
uniform int u_additive;

vec4 wz_triplanar(sampler2D tex, vec3 world, vec3 n, float scale) {
  vec3 w = pow(abs(n), vec3(4.0));
  w /= (w.x + w.y + w.z + 1e-5);
  vec4 x = texture(tex, world.zy * scale);
  vec4 y = texture(tex, world.xz * scale);
  vec4 z = texture(tex, world.xy * scale);
  return x * w.x + y * w.y + z * w.z;
}

vec3 wz_normal() {
  vec3 n = normalize(v_normal);
  return gl_FrontFacing ? n : -n;
}

vec4 wz_base_color() {
  vec4 base = srgb_to_linear(u_albedo);
  if (u_vertex_color == 1) base *= srgb_to_linear(v_color);
  if (u_has_albedo_tex == 1) {
    base *= u_triplanar > 0.0 ? wz_triplanar(u_albedo_tex, v_world, normalize(v_normal), u_triplanar)
                              : texture(u_albedo_tex, v_uv);
  }
  return base;
}

// Fog, and for additive surfaces a fade toward black instead of toward the fog colour.
vec4 wz_finish(vec3 color, float alpha) {
  if (u_fog_on == 1) {
    if (u_additive == 1) {
      color *= 1.0 - wz_fog_amount(v_world);
    } else {
      color = wz_fog(color, v_world);
    }
  }
  return vec4(color, alpha);
}
