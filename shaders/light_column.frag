// A column of light on an open cylinder (uv.y runs 0 at the top to 1 at the foot): bright at
// the foot, thinning upward, with rising streaks and brighter silhouette edges.
// Parameters: "tint" (sRGB colour, alpha scales the glow), "fade" (1 = full, 0 = gone).
#include "common.glsl"
#include "surface.glsl"

uniform vec4 tint;
uniform float fade;
uniform int has_tint;
uniform int has_fade;

out vec4 frag_color;

void main() {
  float t = wz_time();
  float height = 1.0 - v_uv.y;  // 0 at the foot, 1 at the top
  vec3 n = normalize(v_normal);
  vec3 v = normalize(u_camera_pos.xyz - v_world);
  float facing = abs(dot(n, v));
  float edge = pow(1.0 - facing, 1.5);
  float streak = wz_noise(vec2(v_uv.x * 24.0, height * 3.0 - t * 1.6));
  streak = smoothstep(0.45, 1.0, streak);
  float vertical = pow(1.0 - height, 1.6);
  float glow = vertical * (0.35 + 0.65 * edge) + streak * vertical * 0.5;
  glow += smoothstep(0.06, 0.0, height) * 0.8;
  glow *= smoothstep(1.0, 0.85, height);
  vec4 c = has_tint == 1 ? tint : vec4(1.0, 0.85, 0.4, 1.0);
  float k = (has_fade == 1 ? clamp(fade, 0.0, 1.0) : 1.0) * c.a;
  vec3 color = srgb_to_linear(c.rgb) * glow * k * 2.5;
  frag_color = wz_finish(color, clamp(glow * k, 0.0, 1.0));
}
