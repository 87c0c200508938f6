// The built-in surface: base colour (texture, vertex colour), lit or unshaded, emission,
// alpha cut-out, world-space triplanar mapping, fog.
#include "common.glsl"
#include "lighting.glsl"
#include "surface.glsl"

out vec4 frag_color;

void main() {
  vec4 base = wz_base_color();
  if (u_cutout >= 0.0 && base.a < u_cutout) discard;
  vec3 n = wz_normal();
  vec3 color = u_unshaded == 1 ? base.rgb : wz_light(base.rgb, n, v_world, u_mr.x, u_mr.y);
  color += u_emission.rgb;
  frag_color = wz_finish(color, base.a);
}
