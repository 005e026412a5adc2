// One handle per store file for the page's life. Saving is explicit, so a value reaches the disk
// (and the back end, which reads the file itself) only once `save` has finished.
import { store } from '../bridge';

const held = new Map<string, Promise<store.Store>>();

/** Opens a store file once per page; a failed opening is forgotten so the next call tries again. */
export function loadStore(name: string, options: store.StoreOptions = {}): Promise<store.Store> {
  let opening = held.get(name);
  if (!opening) {
    const started = store.load(name, { ...options, autoSave: false });
    held.set(name, started);
    started.catch(() => {
      if (held.get(name) === started) held.delete(name);
    });
    opening = started;
  }
  return opening;
}
