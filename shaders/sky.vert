// The sky: a screen-covering triangle at the far plane; each pixel gets its view direction.
#include "common.glsl"
out vec3 v_dir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  mat4 inv = inverse(u_proj * mat4(mat3(u_view)));
  vec4 far = inv * vec4(p, 1.0, 1.0);
  v_dir = far.xyz / far.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
