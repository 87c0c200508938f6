// Keeps what is brighter than the threshold (soft knee) and quarters the resolution: four
// linear taps, each in the middle of a 2 x 2 block of the source, cover the 4 x 4 block under
// the pixel; each tap is thresholded before they are averaged, so a small bright light keeps
// its glow.
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;  // of the source
uniform float u_threshold;
out vec4 frag_color;

vec3 bright(vec3 c) {
  float l = max(c.r, max(c.g, c.b));
  float knee = u_threshold * 0.5;
  float soft = clamp(l - u_threshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1e-4);
  float w = max(soft, l - u_threshold) / max(l, 1e-4);
  return min(c * w, vec3(64.0));
}

void main() {
  vec2 t = u_texel;
  vec3 c = bright(texture(u_source, v_uv + t * vec2(-1.0, -1.0)).rgb);
  c += bright(texture(u_source, v_uv + t * vec2(1.0, -1.0)).rgb);
  c += bright(texture(u_source, v_uv + t * vec2(-1.0, 1.0)).rgb);
  c += bright(texture(u_source, v_uv + t * vec2(1.0, 1.0)).rgb);
  frag_color = vec4(c * 0.25, 1.0);
}
