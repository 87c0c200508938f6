// The sky: a screen-covering triangle at the far plane; each pixel gets its view direction.
// Colours that are the same for every pixel are converted here, once per corner.
#include "common.glsl"
uniform vec3 sky_top;
uniform vec3 sky_horizon;
uniform vec3 ground;
uniform int has_sky_top;
uniform int has_sky_horizon;
uniform int has_ground;
out vec3 v_dir;
flat out vec3 v_top;
flat out vec3 v_horizon;
flat out vec3 v_ground;
flat out vec3 v_cloud;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  mat4 inv = inverse(u_proj * mat4(mat3(u_view)));
  vec4 far = inv * vec4(p, 1.0, 1.0);
  v_dir = far.xyz / far.w;
  v_top = srgb_to_linear(has_sky_top == 1 ? sky_top : vec3(0.32, 0.5, 0.82));
  v_horizon = srgb_to_linear(has_sky_horizon == 1 ? sky_horizon : vec3(0.78, 0.84, 0.9));
  v_ground = srgb_to_linear(has_ground == 1 ? ground : vec3(0.42, 0.44, 0.42));
  v_cloud = mix(v_horizon * 1.1, vec3(1.0), 0.6) * (u_ambient.rgb * 0.6 + u_sun_color.rgb * 0.6);
  gl_Position = vec4(p, 1.0, 1.0);
}
