// The one extraction worker of the page: started on first use, one timer per request, and the
// page itself as the fallback when no worker can run.
import { workerTimeoutMs } from './limits';
import { ExtractionError, type ExtractRequest, type ExtractionResult, type WorkerAnswer } from './types';

export const tooLongText = 'Extracting that file took too long';
export const cancelledText = 'Extraction was cancelled';

/** The part of a Worker the runner uses, so a test can hand in its own. */
export interface ExtractWorker {
  postMessage(message: unknown): void;
  terminate(): void;
  onmessage: ((e: MessageEvent<WorkerAnswer>) => void) | null;
  onerror: ((e: Event) => void) | null;
}

interface Pending {
  resolve(result: ExtractionResult): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

const defaultFactory = (): ExtractWorker =>
  new Worker(new URL('./extract.worker.ts', import.meta.url), { type: 'module' }) as unknown as ExtractWorker;

let makeWorker: () => ExtractWorker = defaultFactory;
let worker: ExtractWorker | null = null;
let disabled = false;
let nextId = 1;
const pending = new Map<number, Pending>();

/** A test's worker maker; null puts the real one back and forgets the worker's state. */
export function setExtractWorkerFactory(factory: (() => ExtractWorker) | null): void {
  end(new Error(cancelledText));
  makeWorker = factory ?? defaultFactory;
  disabled = false;
  nextId = 1;
}

function end(reason: Error): void {
  const current = worker;
  worker = null;
  current?.terminate();
  for (const [id, p] of pending) {
    clearTimeout(p.timer);
    pending.delete(id);
    p.reject(reason);
  }
}

function started(): ExtractWorker {
  if (worker) return worker;
  const w = makeWorker();
  w.onmessage = (e) => {
    const answer = e.data;
    // pdf.js, once loaded in the worker, posts its own messages on the same port.
    if (typeof answer?.id !== 'number') return;
    const p = pending.get(answer.id);
    if (!p) return;
    clearTimeout(p.timer);
    pending.delete(answer.id);
    if (answer.ok) p.resolve(answer.result);
    else p.reject(new ExtractionError(answer.error));
  };
  w.onerror = () => {
    // A broken worker stays off for the session; what it held is run again in the page.
    disabled = true;
    end(new Error('The extraction worker failed'));
  };
  worker = w;
  return w;
}

function viaWorker(request: ExtractRequest): Promise<ExtractionResult> {
  const w = started();
  const id = nextId++;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      pending.delete(id);
      reject(new ExtractionError(tooLongText));
      end(new ExtractionError(cancelledText));
    }, workerTimeoutMs);
    pending.set(id, { resolve, reject, timer });
    w.postMessage({ id, ...request });
  });
}

async function inPage(request: ExtractRequest): Promise<ExtractionResult> {
  const { extractBytes } = await import('./worker');
  try {
    return await extractBytes(request);
  } catch (e) {
    throw new ExtractionError(e instanceof Error ? e.message : String(e));
  }
}

/** Runs one request in the worker, or in the page when the worker cannot. */
export async function runExtraction(request: ExtractRequest, useWorker = true): Promise<ExtractionResult> {
  if (useWorker && !disabled) {
    try {
      return await viaWorker(request);
    } catch (e) {
      if (e instanceof ExtractionError) throw e;
      disabled = true;
      end(new ExtractionError(cancelledText));
    }
  }
  return inPage(request);
}
