// The extraction worker: one request per message, answered by its number.
import { extractBytes } from './worker';
import type { ExtractRequest, WorkerAnswer } from './types';

export * from './worker';

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<{ id: number } & ExtractRequest>) => void) | null;
  postMessage(answer: WorkerAnswer): void;
};

scope.onmessage = (e) => {
  const { id, ...request } = e.data;
  extractBytes(request).then(
    (result) => scope.postMessage({ id, ok: true, result }),
    (error: unknown) =>
      scope.postMessage({ id, ok: false, error: error instanceof Error ? error.message : String(error) }),
  );
};
