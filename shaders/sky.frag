// Gradient sky with a sun glow and drifting clouds. Parameters: "clouds" (seamless noise
// texture; without it a built-in noise is used), "sky_top", "sky_horizon", "ground" (sRGB
// colours), "cloud_cover" (0-1), "cloud_speed" (texture units per second).
#include "common.glsl"
in vec3 v_dir;
flat in vec3 v_top;
flat in vec3 v_horizon;
flat in vec3 v_ground;
flat in vec3 v_cloud;
uniform sampler2D clouds;
uniform int has_clouds;
uniform float cloud_cover;
uniform float cloud_speed;
uniform int has_cloud_cover;
uniform int has_cloud_speed;
out vec4 frag_color;

void main() {
  vec3 d = normalize(v_dir);
  float cover = has_cloud_cover == 1 ? cloud_cover : 0.5;
  float speed = has_cloud_speed == 1 ? cloud_speed : 0.004;
  float h = d.y;
  vec3 color = h >= 0.0 ? mix(v_horizon, v_top, smoothstep(0.0, 0.6, h))
                        : mix(v_horizon, v_ground, smoothstep(0.0, 0.15, -h));
  // Sun glow and disc by repeated squaring (pow costs far more on the software renderer).
  float s = max(dot(d, -u_sun_dir.xyz), 0.0) * u_sun_dir.w;
  float s8 = s * s;
  s8 *= s8;
  s8 *= s8;
  float s256 = s8 * s8;
  s256 *= s256;
  s256 *= s256;
  s256 *= s256;
  s256 *= s256;
  color += u_sun_color.rgb * (s8 * 0.25 + s256 * 6.0);
  // Clouds on a flat layer high above: far ones crowd toward the horizon.
  float up = max(h, 0.0);
  vec2 uv = d.xz / (up + 0.12) * 0.35 + vec2(wz_time() * speed, wz_time() * speed * 0.4);
#ifdef WZ_TEXTURE
  float n = texture(clouds, uv).r;
#else
  float n = has_clouds == 1 ? texture(clouds, uv).r : wz_fbm(uv * 6.0);
#endif
  float c = smoothstep(1.0 - cover, 1.0 - cover + 0.35, n) * smoothstep(0.0, 0.25, up);
  color = mix(color, v_cloud, c * 0.85);
  frag_color = vec4(color, 1.0);
}
