// A textured, lit surface recoloured for monster variants: the texture is desaturated by "sat"
// (1 = unchanged, 0 = grey) and multiplied by "tint". Parameters: "tex" (texture), "tint"
// (sRGB colour), "sat" (0-1).
#include "common.glsl"
#include "lighting.glsl"
#include "surface.glsl"

uniform sampler2D tex;
uniform int has_tex;
uniform vec4 tint;
uniform int has_tint;
uniform float sat;
uniform int has_sat;

out vec4 frag_color;

void main() {
  vec4 base = has_tex == 1 ? texture(tex, v_uv) : vec4(1.0);
  float luma = dot(base.rgb, vec3(0.2126, 0.7152, 0.0722));
  base.rgb = mix(vec3(luma), base.rgb, has_sat == 1 ? clamp(sat, 0.0, 1.0) : 1.0);
  vec4 t = has_tint == 1 ? tint : vec4(1.0);
  base *= srgb_to_linear(t);
#ifdef WZ_VERTEX_COLOR
  base *= v_color_lin;
#endif
#ifdef WZ_CUTOUT
  if (base.a < u_cutout) discard;
#endif
  vec3 color = wz_light(base.rgb, wz_normal(), v_world, u_mr.x, u_mr.y) + u_emission.rgb;
  frag_color = wz_finish(color, base.a);
}
