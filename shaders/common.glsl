// Per-frame values shared by every surface shader (uniform block bound at point 0).
#define WZ_MAX_LIGHTS 8
layout(std140) uniform Frame {
  mat4 u_view;
  mat4 u_proj;
  mat4 u_view_proj;
  mat4 u_shadow_matrix[2];
  vec4 u_camera_pos;   // xyz, w = scene time in seconds
  vec4 u_sun_dir;      // xyz = direction the light travels, w = 1 when the sun shines
  vec4 u_sun_color;    // linear rgb already times energy, w = 1 when shadows are on
  vec4 u_ambient;      // linear rgb times energy
  vec4 u_fog;          // linear rgb, w = density (0 = off)
  vec4 u_shadow_info;  // x = cascade split distance, y = shadow distance, z = texel size, w = cascades
  vec4 u_light_count;  // x = point lights in use
  vec4 u_light_pos[WZ_MAX_LIGHTS];    // xyz, w = range
  vec4 u_light_color[WZ_MAX_LIGHTS];  // linear rgb times energy
};

float wz_time() { return u_camera_pos.w; }

vec3 srgb_to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec4 srgb_to_linear(vec4 c) { return vec4(srgb_to_linear(c.rgb), c.a); }

// Smooth value noise, enough for shimmer and cloud detail without a texture.
float wz_hash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}
float wz_noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(wz_hash(i), wz_hash(i + vec2(1, 0)), u.x),
             mix(wz_hash(i + vec2(0, 1)), wz_hash(i + vec2(1, 1)), u.x), u.y);
}
float wz_fbm(vec2 p) {
  float v = 0.0, a = 0.5;
  for (int i = 0; i < 4; ++i) {
    v += a * wz_noise(p);
    p = p * 2.03 + vec2(17.1, 9.7);
    a *= 0.5;
  }
  return v;
}

// Distance fog: the share of the colour that the fog replaces.
float wz_fog_amount(vec3 world) {
  if (u_fog.w <= 0.0) return 0.0;
  float d = length(world - u_camera_pos.xyz);
  return 1.0 - exp(-u_fog.w * d);
}

vec3 wz_fog(vec3 color, vec3 world) { return mix(color, u_fog.rgb, wz_fog_amount(world)); }
