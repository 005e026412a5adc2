// Local storage that refuses every write, as a full or blocked one does.
import { vi } from 'vitest';

/** Runs `act` while every write to local storage throws. */
export function whileStorageIsFull(act: () => void): void {
  const full = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new DOMException('full', 'QuotaExceededError');
  });
  try {
    act();
  } finally {
    full.mockRestore();
  }
}
