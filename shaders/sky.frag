// Gradient sky with a sun glow and drifting clouds. Parameters: "clouds" (seamless noise
// texture; without it a built-in noise is used), "sky_top", "sky_horizon", "ground" (sRGB
// colours), "cloud_cover" (0-1), "cloud_speed" (texture units per second).
#include "common.glsl"
in vec3 v_dir;
uniform sampler2D clouds;
uniform int has_clouds;
uniform vec3 sky_top;
uniform vec3 sky_horizon;
uniform vec3 ground;
uniform float cloud_cover;
uniform float cloud_speed;
uniform int has_sky_top;
uniform int has_sky_horizon;
uniform int has_ground;
uniform int has_cloud_cover;
uniform int has_cloud_speed;
out vec4 frag_color;

void main() {
  vec3 d = normalize(v_dir);
  vec3 top = srgb_to_linear(has_sky_top == 1 ? sky_top : vec3(0.32, 0.5, 0.82));
  vec3 horizon = srgb_to_linear(has_sky_horizon == 1 ? sky_horizon : vec3(0.78, 0.84, 0.9));
  vec3 below = srgb_to_linear(has_ground == 1 ? ground : vec3(0.42, 0.44, 0.42));
  float cover = has_cloud_cover == 1 ? cloud_cover : 0.5;
  float speed = has_cloud_speed == 1 ? cloud_speed : 0.004;
  float h = d.y;
  vec3 color = h >= 0.0 ? mix(horizon, top, pow(smoothstep(0.0, 0.6, h), 0.8))
                        : mix(horizon, below, smoothstep(0.0, 0.15, -h));
  if (u_sun_dir.w > 0.5) {
    float s = max(dot(d, -u_sun_dir.xyz), 0.0);
    vec3 sun = u_sun_color.rgb;
    color += sun * (pow(s, 8.0) * 0.25 + pow(s, 256.0) * 6.0);
  }
  if (h > 0.0) {
    // Clouds on a flat layer high above: far ones crowd toward the horizon.
    vec2 uv = d.xz / (h + 0.12) * 0.35 + vec2(wz_time() * speed, wz_time() * speed * 0.4);
    float n = has_clouds == 1 ? texture(clouds, uv).r : wz_fbm(uv * 6.0);
    float c = smoothstep(1.0 - cover, 1.0 - cover + 0.35, n) * smoothstep(0.0, 0.25, h);
    vec3 cloud = mix(horizon * 1.1, vec3(1.0), 0.6) * (u_ambient.rgb * 0.6 + u_sun_color.rgb * 0.6);
    color = mix(color, cloud, c * 0.85);
  }
  frag_color = vec4(color, 1.0);
}
