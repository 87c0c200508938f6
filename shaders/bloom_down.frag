// Halves the resolution: four linear taps around the pixel, each the mean of four texels.
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;  // of the source
out vec4 frag_color;

void main() {
  vec2 t = u_texel;
  vec3 s = texture(u_source, v_uv + t * vec2(-1.0, -1.0)).rgb;
  s += texture(u_source, v_uv + t * vec2(1.0, -1.0)).rgb;
  s += texture(u_source, v_uv + t * vec2(-1.0, 1.0)).rgb;
  s += texture(u_source, v_uv + t * vec2(1.0, 1.0)).rgb;
  frag_color = vec4(s * 0.25, 1.0);
}
