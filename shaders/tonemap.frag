// HDR to display: exposure, bloom, filmic curve, saturation and contrast, then sRGB encoding.
// Built with WZ_BLOOM when the glow is added, WZ_FILMIC for the filmic curve (else a clamp) and
// WZ_SAME_SIZE when the picture has the output's size (each pixel read as it is, unfiltered).
in vec2 v_uv;
uniform sampler2D u_hdr;
uniform sampler2D u_bloom;
uniform float u_bloom_intensity;
uniform float u_exposure;
uniform float u_saturation;
uniform float u_contrast;
out vec4 frag_color;

// A fitted filmic curve: toe in the shadows, soft shoulder toward white.
vec3 filmic(vec3 x) {
  const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
  return clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0, 1.0);
}

void main() {
#ifdef WZ_SAME_SIZE
  vec4 hdr = texelFetch(u_hdr, ivec2(gl_FragCoord.xy), 0);
#else
  vec4 hdr = texture(u_hdr, v_uv);
#endif
  vec3 c = hdr.rgb;
#ifdef WZ_BLOOM
  c += texture(u_bloom, v_uv).rgb * u_bloom_intensity;
#endif
  c *= u_exposure;
#ifdef WZ_FILMIC
  c = filmic(c);
#else
  c = clamp(c, 0.0, 1.0);
#endif
  c = pow(c, vec3(1.0 / 2.2));
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(luma), c, u_saturation);
  c = (c - 0.5) * u_contrast + 0.5;
  frag_color = vec4(clamp(c, 0.0, 1.0), clamp(hdr.a, 0.0, 1.0));
}
