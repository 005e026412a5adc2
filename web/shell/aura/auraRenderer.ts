// The aura's WebGL side: one program and one triangle. Any failure to set it up answers null, and
// the caller shows the still gradient instead.
import { auraFragmentShader, auraVertexShader } from './auraShader';
import { padStops, type Rgb, type Stop } from './auraModel';

export interface AuraFrame {
  time: number;
  cssWidth: number;
  cssHeight: number;
  floor: number;
  colours: readonly Rgb[];
  edgeLeft: readonly Stop[];
  edgeRight: readonly Stop[];
  top: readonly Stop[];
  drain: readonly Stop[];
}

export interface AuraRenderer {
  resize(width: number, height: number): void;
  draw(frame: AuraFrame): void;
  readonly lost: boolean;
  dispose(): void;
}

const contextOptions: WebGLContextAttributes = {
  alpha: true,
  premultipliedAlpha: true,
  antialias: false,
  depth: false,
  stencil: false,
  powerPreference: 'low-power',
  failIfMajorPerformanceCaveat: true,
};

function compile(gl: WebGLRenderingContext, type: number, source: string): WebGLShader | null {
  const shader = gl.createShader(type);
  if (!shader) return null;
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (gl.getShaderParameter(shader, gl.COMPILE_STATUS)) return shader;
  gl.deleteShader(shader);
  return null;
}

const flat = (stops: readonly Stop[], length: number) => new Float32Array(padStops(stops, length).flat());

/** A renderer on the canvas, or null when WebGL 1 or the program cannot be had. */
export function createAuraRenderer(canvas: HTMLCanvasElement, onLost: () => void): AuraRenderer | null {
  let gl: WebGLRenderingContext | null = null;
  try {
    gl = canvas.getContext('webgl', contextOptions) as WebGLRenderingContext | null;
  } catch {
    gl = null;
  }
  if (!gl) return null;
  const vs = compile(gl, gl.VERTEX_SHADER, auraVertexShader);
  const fs = compile(gl, gl.FRAGMENT_SHADER, auraFragmentShader);
  const program = vs && fs ? gl.createProgram() : null;
  if (!program || !vs || !fs) return null;
  gl.attachShader(program, vs);
  gl.attachShader(program, fs);
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
  gl.useProgram(program);

  const buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  const pos = gl.getAttribLocation(program, 'a_pos');
  gl.enableVertexAttribArray(pos);
  gl.vertexAttribPointer(pos, 2, gl.FLOAT, false, 0, 0);

  const at = (name: string) => gl!.getUniformLocation(program, name);
  const u = {
    t: at('u_t'),
    aspect: at('u_aspect'),
    px: at('u_px'),
    floor: at('u_floor'),
    c1: at('u_c1'),
    c2: at('u_c2'),
    c3: at('u_c3'),
    edgeL: at('u_edgeL'),
    edgeR: at('u_edgeR'),
    top: at('u_top'),
    drain: at('u_drain'),
  };

  let lost = false;
  const handleLost = (e: Event) => {
    e.preventDefault();
    lost = true;
    onLost();
  };
  canvas.addEventListener('webglcontextlost', handleLost);

  return {
    get lost() {
      return lost;
    },
    resize(width, height) {
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
    },
    draw(frame) {
      if (lost || !gl) return;
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.uniform1f(u.t, frame.time);
      gl.uniform1f(u.aspect, frame.cssWidth / Math.max(1, frame.cssHeight));
      gl.uniform2f(u.px, frame.cssWidth, frame.cssHeight);
      gl.uniform1f(u.floor, frame.floor);
      gl.uniform3fv(u.c1, [...frame.colours[0]]);
      gl.uniform3fv(u.c2, [...frame.colours[1]]);
      gl.uniform3fv(u.c3, [...frame.colours[2]]);
      gl.uniform2fv(u.edgeL, flat(frame.edgeLeft, 7));
      gl.uniform2fv(u.edgeR, flat(frame.edgeRight, 7));
      gl.uniform2fv(u.top, flat(frame.top, 4));
      gl.uniform2fv(u.drain, flat(frame.drain, 3));
      gl.clearColor(0, 0, 0, 0);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    },
    dispose() {
      canvas.removeEventListener('webglcontextlost', handleLost);
      if (!gl) return;
      gl.deleteBuffer(buffer);
      gl.deleteProgram(program);
      gl.deleteShader(vs);
      gl.deleteShader(fs);
    },
  };
}
