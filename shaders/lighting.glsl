// Sun with cascaded shadow, bounded point lights and ambient light.
// WZ_SHADOWS is defined per program when the frame has sun shadows, WZ_POINT_LIGHTS as the
// number of point lights that reach the draw.
uniform sampler2DShadow u_shadow_map;
#ifdef WZ_POINT_LIGHTS
// The lights that reach this draw, copied from the frame's list (a slot left over has no
// range and no colour): indexed by constants only, which the software renderer reads as
// plain values instead of gathering them per pixel.
uniform vec4 u_pl_pos[WZ_POINT_LIGHTS];    // xyz, w = range
uniform vec4 u_pl_color[WZ_POINT_LIGHTS];  // linear rgb times energy
#endif

#ifdef WZ_SHADOWS
in vec3 v_shadow0;  // the point in each cascade's map, from the vertex stage
in vec3 v_shadow1;
#endif

float wz_shadow_cascade(int c, float bias) {
#ifdef WZ_SHADOWS
  vec3 s = (c == 1 ? v_shadow1 : v_shadow0) * 0.5 + 0.5;
#else
  vec3 s = vec3(0.5);
#endif
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  // The two cascades sit side by side in one map.
  float cascades = u_shadow_info.w;
  s.x = (s.x + float(c)) / cascades;
  // One linearly filtered comparison: the driver blends the 2 x 2 texels around the point.
  return texture(u_shadow_map, vec3(s.xy, s.z - bias));
}

float wz_shadow(vec3 world, vec3 n) {
#ifndef WZ_SHADOWS
  return 1.0;
#else
  float dist = length(world - u_camera_pos.xyz);
  if (dist > u_shadow_info.y) return 1.0;
  float ndl = clamp(dot(n, -u_sun_dir.xyz), 0.0, 1.0);
  float bias = 0.0008 + 0.0025 * (1.0 - ndl);
  int c = (u_shadow_info.w > 1.5 && dist > u_shadow_info.x) ? 1 : 0;
  float s = wz_shadow_cascade(c, c == 1 ? bias * 1.6 : bias);
  // Fade out over the last tenth of the shadow distance instead of a hard edge.
  float fade = smoothstep(u_shadow_info.y * 0.9, u_shadow_info.y, dist);
  return mix(s, 1.0, fade);
#endif
}

vec3 wz_light(vec3 albedo, vec3 n, vec3 world, float metallic, float roughness) {
  vec3 v = normalize(u_camera_pos.xyz - world);
  float shininess = mix(96.0, 4.0, clamp(roughness, 0.0, 1.0));
  float spec_strength = mix(0.04, 1.0, metallic) * (1.0 - roughness * 0.85);
  vec3 spec_color = mix(vec3(1.0), albedo, metallic);
  vec3 diffuse_color = albedo * (1.0 - metallic * 0.85);
  // Hemisphere ambient: the sky side a little brighter than the ground side.
  vec3 color = diffuse_color * u_ambient.rgb * (0.75 + 0.25 * n.y);
  if (u_sun_dir.w > 0.5) {
    vec3 l = -u_sun_dir.xyz;
    float ndl = max(dot(n, l), 0.0);
    if (ndl > 0.0) {
      float sh = wz_shadow(world, n);
      vec3 h = normalize(l + v);
      float spec = pow(max(dot(n, h), 0.0), shininess) * spec_strength;
      color += (diffuse_color * ndl + spec_color * spec * ndl) * u_sun_color.rgb * sh;
    }
  }
#ifdef WZ_POINT_LIGHTS
  for (int i = 0; i < WZ_POINT_LIGHTS; ++i) {
    vec3 d = u_pl_pos[i].xyz - world;
    float dist = length(d);
    float ndl = max(dot(n, d), 0.0) / max(dist, 1e-4);
    // Nothing beyond the range.
    float att = max(1.0 - dist / u_pl_pos[i].w, 0.0);
    // Point lights are fires and lamps close to the ground: diffuse light is enough.
    color += diffuse_color * (ndl * att * att) * u_pl_color[i].rgb;
  }
#endif
  return color;
}
