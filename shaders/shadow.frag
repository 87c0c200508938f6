// Depth-only pass of the sun's shadow map; cut-out surfaces punch their holes here too. Only
// the cut-out variant discards: a shader that may discard loses the early depth test.
in vec2 v_uv;
uniform sampler2D u_albedo_tex;
uniform float u_cutout;

void main() {
#ifdef WZ_CUTOUT
  if (texture(u_albedo_tex, v_uv).a < u_cutout) discard;
#endif
}
