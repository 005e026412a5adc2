// The aura's drawing: one triangle over the canvas and a fragment stage of warped noise lit by
// seven drifting lights, faded towards the page's edges, the top bar and the bottom.

export const auraVertexShader = `
attribute vec2 a_pos;
varying vec2 v_uv;
void main() {
  v_uv = vec2(a_pos.x * 0.5 + 0.5, 0.5 - a_pos.y * 0.5);
  gl_Position = vec4(a_pos, 0.0, 1.0);
}
`;

const lights = [
  // rest x, rest y, amplitude x, amplitude y, period, phase, radius
  [0.02, 0.2, 0.07, 0.16, 61, 0.0, 0.46],
  [0.15, 0.6, 0.09, 0.18, 47, 2.1, 0.42],
  [0.04, 0.8, 0.07, 0.11, 71, 4.0, 0.46],
  [0.98, 0.06, 0.05, 0.12, 53, 1.0, 0.44],
  [0.97, 0.58, 0.05, 0.17, 67, 3.3, 0.44],
  [0.62, -0.06, 0.26, 0.06, 43, 5.2, 0.48],
  [0.9, 0.34, 0.07, 0.12, 59, 0.7, 0.44],
] as const;

const f = (n: number) => (Number.isInteger(n) ? n.toFixed(1) : String(n));

const lightSum = lights
  .map(
    ([rx, ry, ax, ay, period, phase, radius]) =>
      `  s += light(w, vec2(${f(rx)}, ${f(ry)}), vec2(${f(ax)}, ${f(ay)}), ${f(period)}, ${f(phase)}, ${f(radius)});`,
  )
  .join('\n');

export const auraFragmentShader = `
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_uv;
uniform float u_t;
uniform float u_aspect;
uniform vec2 u_px;
uniform float u_floor;
uniform vec3 u_c1;
uniform vec3 u_c2;
uniform vec3 u_c3;
uniform vec2 u_edgeL[7];
uniform vec2 u_edgeR[7];
uniform vec2 u_top[4];
uniform vec2 u_drain[3];

const float TAU = 6.28318530718;

float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
  float a = hash12(i);
  float b = hash12(i + vec2(1.0, 0.0));
  float c = hash12(i + vec2(0.0, 1.0));
  float d = hash12(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float fbm(vec2 p) {
  float v = 0.0;
  float a = 0.5;
  for (int i = 0; i < 3; i++) {
    v += a * noise(p);
    p = p * 2.03 + vec2(17.1, 9.7);
    a *= 0.5;
  }
  return v;
}

float ramp(vec2 a, vec2 b, float d) {
  return mix(a.y, b.y, clamp((d - a.x) / max(1.0, b.x - a.x), 0.0, 1.0));
}

float stops7(vec2 s[7], float d) {
  float v = s[0].y;
  for (int i = 1; i < 7; i++) if (d > s[i - 1].x) v = ramp(s[i - 1], s[i], d);
  return v;
}

float stops4(vec2 s[4], float d) {
  float v = s[0].y;
  for (int i = 1; i < 4; i++) if (d > s[i - 1].x) v = ramp(s[i - 1], s[i], d);
  return v;
}

float stops3(vec2 s[3], float d) {
  float v = s[0].y;
  for (int i = 1; i < 3; i++) if (d > s[i - 1].x) v = ramp(s[i - 1], s[i], d);
  return v;
}

float light(vec2 w, vec2 rest, vec2 amp, float period, float phase, float radius) {
  float a = TAU * u_t / period + phase;
  vec2 c = rest + amp * vec2(sin(a), cos(1.31 * a + 1.7));
  c.x *= u_aspect;
  vec2 d = (w - c) / radius;
  return exp(-dot(d, d));
}

void main() {
  vec2 uv = v_uv;
  vec2 p = vec2(uv.x * u_aspect, uv.y);
  float t = u_t;
  vec2 q = vec2(fbm(p + vec2(0.0, 0.026 * t)), fbm(p + vec2(6.2, 3.1) - vec2(0.021 * t, 0.0)));
  vec2 r = vec2(fbm(p + 2.0 * q + vec2(1.7, 9.2) + 0.017 * t), fbm(p + 2.0 * q + vec2(8.3, 2.8) - 0.013 * t));
  vec2 w = p + r - 0.5;

  float s = 0.0;
${lightSum}

  vec3 col = mix(u_c1, u_c2, smoothstep(0.30, 0.68, r.x));
  col = mix(col, u_c3, 0.9 * smoothstep(0.42, 0.78, r.y));

  float wisp = 0.55 + 0.95 * fbm(1.5 * p + 2.5 * r + vec2(3.0, 0.02 * t));
  float breath = 1.0 + 0.07 * sin(TAU * t / 19.0);
  float alpha = clamp(1.0 - exp(-1.7 * s * wisp * breath), 0.0, 1.0);

  vec2 pos = uv * u_px;
  float left = stops7(u_edgeL, pos.x);
  float right = stops7(u_edgeR, u_px.x - pos.x);
  float top = stops4(u_top, pos.y);
  float drain = stops3(u_drain, pos.y);
  float lit = 1.0 - (1.0 - left) * (1.0 - right) * (1.0 - top) * (1.0 - u_floor);
  alpha *= lit * drain;

  vec2 fc = gl_FragCoord.xy;
  vec4 tri = vec4(
    hash12(fc + 0.0) + hash12(fc + 5.1) - 1.0,
    hash12(fc + 17.3) + hash12(fc + 9.9) - 1.0,
    hash12(fc + 41.7) + hash12(fc + 23.3) - 1.0,
    hash12(fc + 73.1) + hash12(fc + 61.9) - 1.0
  );
  float a = clamp(alpha + tri.a / 255.0, 0.0, 1.0);
  vec3 rgb = clamp(col * alpha + tri.rgb / 255.0, vec3(0.0), vec3(a));
  gl_FragColor = vec4(rgb, a);
}
`;
