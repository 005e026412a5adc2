import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import type { ReactNode } from 'react';
import { AnimatePresence, motion, useIsPresent } from 'motion/react';
import { Button } from './button';
import { cn } from './cn';
import { useMotionAllowed } from './media';
import { quickFade, springs, springTransition } from './motion';

export const toastMs = 6000;

/** What a row says when the settings file would not take a change. */
export const saveFailedText = "Lumora couldn't save that change, so nothing changed.";

interface Toast {
  id: number;
  message: string;
  undo?: () => void;
}

export interface SettingsToastValue {
  showToast: (message: string, undo?: () => void) => void;
}

const ToastContext = createContext<SettingsToastValue | null>(null);
const nothing: SettingsToastValue = { showToast: () => {} };

export function useSettingsToast(): SettingsToastValue {
  return useContext(ToastContext) ?? nothing;
}

/** One toast at a time at the bottom of the window; it stays while the pointer rests on it. */
export function SettingsToastProvider({ children }: { children?: ReactNode }) {
  const [toast, setToast] = useState<Toast | null>(null);
  const [resting, setResting] = useState(false);
  const nextId = useRef(1);
  const motionOk = useMotionAllowed();

  const showToast = useCallback((message: string, undo?: () => void) => {
    setToast({ id: nextId.current++, message, undo });
  }, []);

  // A new toast, or the pointer leaving, starts a full wait again.
  useEffect(() => {
    if (!toast || resting) return;
    const timer = window.setTimeout(() => setToast(null), toastMs);
    return () => window.clearTimeout(timer);
  }, [toast, resting]);

  // A new toast has not been rested on yet, even where the pointer already is.
  useEffect(() => setResting(false), [toast]);

  const value = useMemo(() => ({ showToast }), [showToast]);
  return (
    <ToastContext.Provider value={value}>
      {children}
      <div
        role="status"
        aria-live="polite"
        data-slot="settings-toast-region"
        className="pointer-events-none fixed inset-x-0 bottom-7 z-50 grid justify-center px-4"
      >
        <AnimatePresence>
          {toast ? (
            <ToastCard
              key={toast.id}
              toast={toast}
              motionOk={motionOk}
              onRest={setResting}
              onUndo={() => {
                toast.undo?.();
                setToast(null);
              }}
            />
          ) : null}
        </AnimatePresence>
      </div>
    </ToastContext.Provider>
  );
}

function ToastCard({
  toast,
  motionOk,
  onRest,
  onUndo,
}: {
  toast: Toast;
  motionOk: boolean;
  onRest: (resting: boolean) => void;
  onUndo: () => void;
}) {
  // A replaced toast stays on screen while it leaves, but is no longer the toast.
  const present = useIsPresent();
  const away = motionOk ? { opacity: 0, y: 12 } : { opacity: 0 };
  return (
    <motion.div
      data-slot="settings-toast"
      data-state={present ? 'open' : 'closed'}
      aria-hidden={present ? undefined : true}
      initial={away}
      animate={motionOk ? { opacity: 1, y: 0 } : { opacity: 1 }}
      exit={away}
      transition={motionOk ? springTransition(springs.toast) : quickFade}
      onPointerEnter={() => present && onRest(true)}
      onPointerLeave={() => present && onRest(false)}
      className={cn(
        'pointer-events-auto col-start-1 row-start-1 flex max-w-[calc(100vw-2rem)] items-center gap-3 rounded-full py-1.5 ps-4 text-sm font-semibold text-ink shadow-float mat-toast',
        toast.undo ? 'pe-1.5' : 'pe-4',
        !present && 'pointer-events-none',
      )}
    >
      <span>{toast.message}</span>
      {toast.undo ? (
        <Button variant="ghost" size="sm" disabled={!present} onClick={onUndo}>
          Undo
        </Button>
      ) : null}
    </motion.div>
  );
}

export interface SettingChange<T> {
  from: T;
  to: T;
  /** Shows a value in the row at once. */
  show?: (value: T) => void;
  /** Stores a value; a rejection puts the old value back on screen. */
  store: (value: T) => unknown;
  /** The toast for a stored value. */
  message: (value: T) => string;
  equal?: (a: T, b: T) => boolean;
}

/**
 * A settings change with undo: the new value shows at once and is stored; once stored, a toast
 * says so and offers to go back. A store that fails puts the old value back and says that
 * instead, so the row never claims a change the file does not hold.
 */
export function useSettingChange(): <T>(change: SettingChange<T>) => Promise<void> {
  const { showToast } = useSettingsToast();
  return useCallback(
    async <T,>({ from, to, show, store, message, equal = Object.is }: SettingChange<T>) => {
      if (equal(from, to)) return;
      const apply = async (value: T, previous: T): Promise<boolean> => {
        show?.(value);
        try {
          await store(value);
          return true;
        } catch {
          show?.(previous);
          showToast(saveFailedText);
          return false;
        }
      };
      if (!(await apply(to, from))) return;
      showToast(message(to), () => void apply(from, to));
    },
    [showToast],
  );
}
