// A lake surface: two drifting normal noises, sky-coloured reflection at grazing angles, a
// deeper tone in the middle and a soft edge toward the shore. Parameters: "normal_a",
// "normal_b" (normal-map textures: both or none; without them a built-in ripple is used),
// "center" (vec3 or vec2 x/z, world), "radius" (metres), "deep_color", "shallow_color" (sRGB).
#include "common.glsl"
#include "lighting.glsl"
#include "surface.glsl"

uniform sampler2D normal_a;
uniform sampler2D normal_b;
uniform int has_normal_a;
uniform int has_normal_b;
uniform vec3 center;
uniform float radius;
uniform int has_center;
uniform int has_radius;
uniform vec3 deep_color;
uniform vec3 shallow_color;
uniform int has_deep_color;
uniform int has_shallow_color;

out vec4 frag_color;

vec3 ripple(vec2 p) {
  float e = 0.15;
  float h = wz_noise(p), hx = wz_noise(p + vec2(e, 0)), hz = wz_noise(p + vec2(0, e));
  return normalize(vec3((h - hx) / e, 1.0, (h - hz) / e) * vec3(0.5, 1.0, 0.5));
}

void main() {
  float t = wz_time();
  vec2 p = v_world.xz;
#ifdef WZ_TEXTURE
  // Both normal maps given (a program of its own, so the built-in ripple is not worked out too).
  vec3 na = texture(normal_a, p * 0.05 + vec2(t * 0.012, t * 0.007)).xzy * 2.0 - 1.0;
  vec3 nb = texture(normal_b, p * 0.08 - vec2(t * 0.009, t * 0.015)).xzy * 2.0 - 1.0;
#else
  vec3 na = has_normal_a == 1 ? texture(normal_a, p * 0.05 + vec2(t * 0.012, t * 0.007)).xzy * 2.0 - 1.0
                              : ripple(p * 0.6 + vec2(t * 0.25, t * 0.12));
  vec3 nb = has_normal_b == 1 ? texture(normal_b, p * 0.08 - vec2(t * 0.009, t * 0.015)).xzy * 2.0 - 1.0
                              : ripple(p * 1.1 - vec2(t * 0.18, t * 0.3));
#endif
  vec3 n = normalize(vec3(na.x + nb.x, 1.6, na.z + nb.z));
  vec3 v = normalize(u_camera_pos.xyz - v_world);
  float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
  vec3 deep = srgb_to_linear(has_deep_color == 1 ? deep_color : vec3(0.06, 0.2, 0.26));
  vec3 shallow = srgb_to_linear(has_shallow_color == 1 ? shallow_color : vec3(0.2, 0.42, 0.44));
  float r = has_radius == 1 ? max(radius, 0.01) : 10.0;
  vec2 c = has_center == 1 ? center.xz : v_world.xz;
  float edge = clamp(length(v_world.xz - c) / r, 0.0, 1.0);
  vec3 body = mix(deep, shallow, smoothstep(0.55, 1.0, edge));
  vec3 lit = wz_light(body, n, v_world, 0.0, 0.6);
  vec3 sky = srgb_to_linear(vec3(0.62, 0.74, 0.88)) * (u_ambient.rgb + u_sun_color.rgb * 0.5);
  vec3 color = mix(lit, sky, fresnel * 0.8);
  if (u_sun_dir.w > 0.5) {
    vec3 h = normalize(-u_sun_dir.xyz + v);
    color += u_sun_color.rgb * pow(max(dot(n, h), 0.0), 220.0) * 3.0 * wz_shadow(v_world, n);
  }
  float alpha = mix(0.9, 0.55, smoothstep(0.8, 1.0, edge)) * (1.0 - smoothstep(0.97, 1.0, edge));
  frag_color = wz_finish(color, max(alpha, fresnel * 0.9 * (1.0 - smoothstep(0.97, 1.0, edge))));
}
