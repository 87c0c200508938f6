// Depth-only pass of the sun's shadow map; cut-out surfaces punch their holes here too.
in vec2 v_uv;
uniform sampler2D u_albedo_tex;
uniform int u_has_albedo_tex;
uniform float u_cutout;

void main() {
  if (u_cutout >= 0.0 && u_has_albedo_tex == 1 && texture(u_albedo_tex, v_uv).a < u_cutout) discard;
}
