// Rim light overlay for rare armour, drawn additively over the body: glows where the surface
// turns away from the viewer. Parameters: "rim" (sRGB colour, alpha = strength), "pulse"
// (1 = the glow breathes slowly, 0 = steady).
#include "common.glsl"
#include "surface.glsl"

uniform vec4 rim;
uniform int has_rim;
uniform float pulse;

out vec4 frag_color;

void main() {
  vec3 n = wz_normal();
  vec3 v = normalize(u_camera_pos.xyz - v_world);
  float r = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 2.5);
  vec4 c = has_rim == 1 ? rim : vec4(0.35, 0.62, 1.0, 0.6);
  float breathe = pulse > 0.5 ? 0.7 + 0.3 * sin(wz_time() * 3.0) : 1.0;
  vec3 color = srgb_to_linear(c.rgb) * r * c.a * breathe * 1.8;
  frag_color = wz_finish(color, clamp(r * c.a, 0.0, 1.0));
}
