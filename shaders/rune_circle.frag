// A glowing rune circle on a flat 2 x 2 plane (local x/z from -1 to 1): an outer double ring,
// a turning band of rune marks, an inner ring with spokes and a faint filled centre.
// Parameters: "tint" (sRGB colour, alpha scales the glow), "fade" (1 = full, 0 = gone).
#include "common.glsl"
#include "surface.glsl"

uniform vec4 tint;
uniform float fade;
uniform int has_tint;
uniform int has_fade;

out vec4 frag_color;

float band(float r, float at, float width) {
  return smoothstep(width, 0.0, abs(r - at));
}

void main() {
  vec2 p = v_local.xz;
  float r = length(p);
  if (r > 1.0) discard;
  float t = wz_time();
  float a = atan(p.y, p.x);
  float glow = 0.0;
  glow += band(r, 0.96, 0.025) + band(r, 0.88, 0.012) * 0.8;
  // Rune marks between the outer rings: short strokes, turning slowly.
  float seg = (a + t * 0.35) / 6.2831853 * 24.0;
  float cell = floor(seg);
  float f = fract(seg);
  float shape = wz_hash(vec2(cell, 3.0));
  float stroke = smoothstep(0.1, 0.0, abs(f - 0.5) - 0.18 * shape) *
                 smoothstep(0.03, 0.0, abs(r - 0.8) - 0.035 - 0.02 * shape);
  glow += stroke * 0.9;
  glow += band(r, 0.7, 0.012) * 0.9;
  // Six spokes of a star turning the other way.
  float spokes = abs(sin((a - t * 0.2) * 3.0));
  glow += smoothstep(0.06, 0.0, spokes * r) * smoothstep(0.7, 0.3, r) * 0.6;
  glow += band(r, 0.32, 0.02) * 0.7;
  glow += smoothstep(0.7, 0.0, r) * 0.12;
  float pulse = 0.85 + 0.15 * sin(t * 2.4);
  vec4 c = has_tint == 1 ? tint : vec4(0.85, 0.75, 1.0, 1.0);
  float k = (has_fade == 1 ? clamp(fade, 0.0, 1.0) : 1.0) * c.a;
  vec3 color = srgb_to_linear(c.rgb) * glow * pulse * k * 2.2;
  frag_color = wz_finish(color, clamp(glow * k, 0.0, 1.0));
}
