// Ground blended from four textures by the vertex colour weights: red = path or rock, green =
// mud, blue = forest, the rest grass tinted by "grass_tint". Parameters: "tex_grass",
// "tex_forest", "tex_path", "tex_mud" (textures: all four or none; without them each layer is a
// plain tone),
// "grass_tint" (sRGB colour), "uv_scale" (texture repeats per metre, default 0.2).
#include "common.glsl"
#include "lighting.glsl"
#include "surface.glsl"

uniform sampler2D tex_grass;
uniform sampler2D tex_forest;
uniform sampler2D tex_path;
uniform sampler2D tex_mud;
uniform int has_tex_grass;
uniform int has_tex_forest;
uniform int has_tex_path;
uniform int has_tex_mud;
uniform vec3 grass_tint;
uniform int has_grass_tint;
uniform float uv_scale;
uniform int has_uv_scale;

out vec4 frag_color;

#ifdef WZ_TEXTURE
// The material gives all four textures (a program of its own: the software renderer would
// work out the fallback below for every pixel too).
vec3 layer(sampler2D tex, int has, vec2 uv, vec3 fallback) { return texture(tex, uv).rgb; }
#else
// Without a texture: the layer's plain tone, varied by one shared blotch pattern.
float g_blotch = -1.0;
vec3 layer(sampler2D tex, int has, vec2 uv, vec3 fallback) {
  if (has == 1) return texture(tex, uv).rgb;
  if (g_blotch < 0.0) g_blotch = wz_noise(uv * 1.3) * 0.6 + wz_noise(uv * 7.0) * 0.4;
  return srgb_to_linear(fallback) * (0.78 + 0.44 * g_blotch);
}
#endif

void main() {
  vec2 uv = v_world.xz * (has_uv_scale == 1 ? uv_scale : 0.2);
  vec3 w = clamp(v_color.rgb, 0.0, 1.0);
  // sRGB to linear by squaring: close enough for a tint, and no pow per pixel.
  vec3 tint = has_grass_tint == 1 ? grass_tint : vec3(0.72, 1.0, 0.55);
  vec3 grass = layer(tex_grass, has_tex_grass, uv, vec3(0.36, 0.52, 0.22)) * (tint * tint);
  vec3 forest = layer(tex_forest, has_tex_forest, uv * 1.3, vec3(0.24, 0.3, 0.14));
  vec3 path = layer(tex_path, has_tex_path, uv * 0.9, vec3(0.56, 0.5, 0.42));
  vec3 mud = layer(tex_mud, has_tex_mud, uv * 1.1, vec3(0.36, 0.28, 0.2));
  vec3 albedo = grass;
  albedo = mix(albedo, forest, w.b);
  albedo = mix(albedo, mud, w.g);
  albedo = mix(albedo, path, w.r);
  vec3 n = wz_normal();
  vec3 color = wz_light(albedo, n, v_world, 0.0, 0.95);
  frag_color = wz_finish(color, 1.0);
}
