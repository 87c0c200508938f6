// Keeps what is brighter than the threshold (soft knee) and halves the resolution. One tap in
// the middle of each 2 x 2 block: the linear filter averages the four texels for us.
in vec2 v_uv;
uniform sampler2D u_source;
uniform float u_threshold;
out vec4 frag_color;

void main() {
  vec3 c = texture(u_source, v_uv).rgb;
  float l = max(c.r, max(c.g, c.b));
  float knee = u_threshold * 0.5;
  float soft = clamp(l - u_threshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1e-4);
  float w = max(soft, l - u_threshold) / max(l, 1e-4);
  frag_color = vec4(min(c * w, vec3(64.0)), 1.0);
}
