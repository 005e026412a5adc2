import { AnimatePresence, motion } from 'motion/react';
import { useMotionAllowed, useReducedTransparency } from '../../ui/media';
import { quickFade, springs, springTransition, surfaceEnterMotion } from '../../ui/motion';
import { materialBlur, materialProps } from './materials';

/** The study data's passing message, 28 px above the bottom of the window. */
export function Toast({ message }: { message: string | null | undefined }) {
  const motionOk = useMotionAllowed();
  const flat = useReducedTransparency();
  const states = surfaceEnterMotion({
    blurToken: '--mat-toast-blur',
    restBlur: materialBlur.toast,
    motionOk,
    flat,
  });
  const rise = motionOk ? 12 : 0;
  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed inset-x-0 bottom-7 z-80 flex justify-center px-4"
    >
      <AnimatePresence>
        {message ? (
          <motion.div
            key={message}
            initial={{ ...states.initial, y: rise }}
            animate={{ ...states.animate, y: 0 }}
            exit={{ ...states.exit, y: rise }}
            transition={motionOk ? springTransition(springs.toast) : quickFade}
            {...materialProps(
              'toast',
              'max-w-[calc(100vw-32px)] rounded-xl px-4 py-2.5 text-md font-semibold text-ink shadow-float',
            )}
          >
            {message}
          </motion.div>
        ) : null}
      </AnimatePresence>
    </div>
  );
}
