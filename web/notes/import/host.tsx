// The import opened from another page: one request at a time, shown over the page, settled when
// the student closes it.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { createStore, useStore } from '../../lib/store';
import type { ImportBatch } from '../../shell/contracts/noteImport';
import { ImportNotes } from './ImportNotes';

interface Request {
  unit: string;
  incoming: ImportBatch | null;
  /** Each request opens a fresh panel, so a second batch is not mixed into the first. */
  n: number;
  resolve: () => void;
}

const request = createStore<Request | null>(null);
let requests = 0;

export function importNotesFor(unit: string, incoming: ImportBatch | null = null): Promise<void> {
  request.get()?.resolve();
  requests += 1;
  const n = requests;
  return new Promise((resolve) => request.set({ unit, incoming, n, resolve }));
}

function close() {
  const open = request.get();
  request.set(null);
  open?.resolve();
}

export function ImportHost() {
  const open = useStore(request);
  return (
    <DialogPrimitive.Root open={open !== null} onOpenChange={(o) => (o ? undefined : close())}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/30" />
        <DialogPrimitive.Content
          aria-describedby={undefined}
          className="fixed inset-x-0 top-8 z-50 mx-auto max-h-[85vh] w-[min(56rem,95vw)] overflow-auto rounded-lg bg-surface p-4 shadow-lg"
        >
          <DialogPrimitive.Title className="sr-only">Import notes</DialogPrimitive.Title>
          {open ? (
            <ImportNotes
              key={open.n}
              unit={open.unit}
              incoming={open.incoming?.raws ?? null}
              incomingClosed={open.incoming}
              embedded
              primary
              onClose={close}
            />
          ) : null}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
