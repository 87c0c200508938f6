// Text from the glyph atlas (coverage in the red channel), coloured by the vertex colour.
#include "common.glsl"
#include "surface.glsl"

out vec4 frag_color;

void main() {
  float coverage = texture(u_albedo_tex, v_uv).r;
  vec4 c = v_color_lin * u_albedo;
  if (coverage * c.a < 0.01) discard;
  frag_color = vec4(c.rgb, c.a * coverage);
}
