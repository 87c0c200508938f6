// The built-in surface: base colour (texture, vertex colour), lit or unshaded, emission,
// alpha cut-out, world-space triplanar mapping, fog.
#include "common.glsl"
#include "lighting.glsl"
#include "surface.glsl"

out vec4 frag_color;

void main() {
  vec4 base = wz_base_color();
#ifdef WZ_CUTOUT
  if (base.a < u_cutout) discard;
#endif
  vec3 n = wz_normal();
#ifdef WZ_UNSHADED
  vec3 color = base.rgb;
#else
  vec3 color = wz_light(base.rgb, n, v_world, u_mr.x, u_mr.y);
#endif
  color += u_emission.rgb;
  frag_color = wz_finish(color, base.a);
}
