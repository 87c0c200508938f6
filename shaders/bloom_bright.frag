// Keeps what is brighter than the threshold (soft knee) and halves the resolution.
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;
uniform float u_threshold;
out vec4 frag_color;

vec3 bright(vec3 c) {
  float l = max(c.r, max(c.g, c.b));
  float knee = u_threshold * 0.5;
  float soft = clamp(l - u_threshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1e-4);
  float w = max(soft, l - u_threshold) / max(l, 1e-4);
  return c * w;
}

void main() {
  vec3 c = vec3(0.0);
  c += bright(texture(u_source, v_uv + u_texel * vec2(-0.5, -0.5)).rgb);
  c += bright(texture(u_source, v_uv + u_texel * vec2(0.5, -0.5)).rgb);
  c += bright(texture(u_source, v_uv + u_texel * vec2(-0.5, 0.5)).rgb);
  c += bright(texture(u_source, v_uv + u_texel * vec2(0.5, 0.5)).rgb);
  frag_color = vec4(min(c * 0.25, vec3(64.0)), 1.0);
}
