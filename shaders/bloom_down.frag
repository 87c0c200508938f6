// Halves the resolution with a 13-tap filter (wide and free of blocky steps).
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;  // of the source
out vec4 frag_color;

void main() {
  vec2 t = u_texel;
  vec3 a = texture(u_source, v_uv + t * vec2(-2, -2)).rgb;
  vec3 b = texture(u_source, v_uv + t * vec2(0, -2)).rgb;
  vec3 c = texture(u_source, v_uv + t * vec2(2, -2)).rgb;
  vec3 d = texture(u_source, v_uv + t * vec2(-2, 0)).rgb;
  vec3 e = texture(u_source, v_uv).rgb;
  vec3 f = texture(u_source, v_uv + t * vec2(2, 0)).rgb;
  vec3 g = texture(u_source, v_uv + t * vec2(-2, 2)).rgb;
  vec3 h = texture(u_source, v_uv + t * vec2(0, 2)).rgb;
  vec3 i = texture(u_source, v_uv + t * vec2(2, 2)).rgb;
  vec3 j = texture(u_source, v_uv + t * vec2(-1, -1)).rgb;
  vec3 k = texture(u_source, v_uv + t * vec2(1, -1)).rgb;
  vec3 l = texture(u_source, v_uv + t * vec2(-1, 1)).rgb;
  vec3 m = texture(u_source, v_uv + t * vec2(1, 1)).rgb;
  vec3 sum = e * 0.125 + (a + c + g + i) * 0.03125 + (b + d + f + h) * 0.0625 +
             (j + k + l + m) * 0.125;
  frag_color = vec4(sum, 1.0);
}
