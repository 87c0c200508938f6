// Doubles the resolution with a small tent of four linear taps; drawn with additive blending
// onto the larger level.
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;  // of the source
out vec4 frag_color;

void main() {
  vec2 t = u_texel * 0.5;
  vec3 s = texture(u_source, v_uv + vec2(-t.x, -t.y)).rgb;
  s += texture(u_source, v_uv + vec2(t.x, -t.y)).rgb;
  s += texture(u_source, v_uv + vec2(-t.x, t.y)).rgb;
  s += texture(u_source, v_uv + vec2(t.x, t.y)).rgb;
  frag_color = vec4(s * 0.25, 1.0);
}
