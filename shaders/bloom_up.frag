// Doubles the resolution with a 3x3 tent; drawn with additive blending onto the larger level.
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;  // of the source
out vec4 frag_color;

void main() {
  vec2 t = u_texel;
  vec3 s = texture(u_source, v_uv).rgb * 4.0;
  s += (texture(u_source, v_uv + t * vec2(-1, 0)).rgb + texture(u_source, v_uv + t * vec2(1, 0)).rgb +
        texture(u_source, v_uv + t * vec2(0, -1)).rgb + texture(u_source, v_uv + t * vec2(0, 1)).rgb) * 2.0;
  s += texture(u_source, v_uv + t * vec2(-1, -1)).rgb + texture(u_source, v_uv + t * vec2(1, -1)).rgb +
       texture(u_source, v_uv + t * vec2(-1, 1)).rgb + texture(u_source, v_uv + t * vec2(1, 1)).rgb;
  frag_color = vec4(s / 16.0, 1.0);
}
