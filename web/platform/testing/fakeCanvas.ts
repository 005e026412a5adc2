// A learning platform for tests, answering `canvas_request` the way the back end does, beside
// a settings store and a keychain held in memory.

import { installFakeBridge, type FakeBridge } from '../../testing';
import type { CanvasResponse, QueryPairs } from '../canvasClient';

export interface CanvasCall {
  method: string;
  path: string;
  query: QueryPairs;
}

export type CanvasRoute = (call: CanvasCall) => CanvasResponse | Promise<CanvasResponse>;

export interface FakeCanvas {
  bridge: FakeBridge;
  /** Answers every request whose path equals `path` (or matches it). */
  route(path: string | RegExp, answer: CanvasRoute | CanvasResponse): FakeCanvas;
  requests(): CanvasCall[];
  secrets: Map<string, string>;
  settings: Map<string, unknown>;
}

export const ok = (body: unknown, link: string | null = null): CanvasResponse => ({
  status: 200,
  body,
  link,
});

export function installFakeCanvas({
  token = true,
  settings = {},
}: { token?: boolean; settings?: Record<string, unknown> } = {}): FakeCanvas {
  const routes: [string | RegExp, CanvasRoute][] = [];
  const secrets = new Map<string, string>(token ? [['canvas_token', 'test-token']] : []);
  const stored = new Map(Object.entries(settings));
  const bridge = installFakeBridge({
    canvas_request: async (args) => {
      const call = args as CanvasCall;
      if (!secrets.has('canvas_token')) throw 'Add your Canvas token in Settings';
      const hit = routes.find(([p]) => (typeof p === 'string' ? p === call.path : p.test(call.path)));
      if (!hit)
        return {
          status: 404,
          body: { errors: [{ message: 'The specified resource does not exist.' }] },
          link: null,
        };
      return hit[1](call);
    },
    secret_exists: (args) => secrets.has((args as { key: string }).key),
    secret_set: (args) => {
      const { key, value } = args as { key: string; value: string };
      secrets.set(key, value);
      return null;
    },
    secret_delete: (args) => {
      secrets.delete((args as { key: string }).key);
      return null;
    },
    settings_defaults: () => ({
      canvasBaseUrl: 'https://canvas.quenby.edu.au',
      quickModel: 'claude-sonnet-5',
      deepModel: 'claude-opus-5',
    }),
    ai_providers_status: () => ({
      active: null,
      selected: null,
      providers: ['anthropic', 'openai', 'gemini', 'xai'].map((id) => ({ id, hasKey: false, model: null })),
    }),
    'plugin:store|load': () => 1,
    'plugin:store|get': (args) => {
      const key = (args as { key: string }).key;
      return [stored.get(key) ?? null, stored.has(key)];
    },
    'plugin:store|set': (args) => {
      const { key, value } = args as { key: string; value: unknown };
      stored.set(key, value);
      return null;
    },
    'plugin:store|delete': (args) => stored.delete((args as { key: string }).key),
    'plugin:store|save': () => null,
  });
  const fake: FakeCanvas = {
    bridge,
    secrets,
    settings: stored,
    route(path, answer) {
      routes.unshift([
        path,
        typeof answer === 'function' ? (answer as CanvasRoute) : () => answer as CanvasResponse,
      ]);
      return fake;
    },
    requests: () => bridge.callsTo('canvas_request') as CanvasCall[],
  };
  return fake;
}
