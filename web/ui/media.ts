import { useEffect, useState, useSyncExternalStore } from 'react';
import { mediaList, reducedMotionQuery } from './motion';

/** Follows a media query; false where queries cannot be evaluated. */
export function useMediaQuery(query: string): boolean {
  return useSyncExternalStore(
    (onChange) => {
      const list = mediaList(query);
      if (!list) return () => {};
      list.addEventListener('change', onChange);
      return () => list.removeEventListener('change', onChange);
    },
    () => mediaList(query)?.matches ?? false,
    () => false,
  );
}

/** Follows the system's reduced-motion preference: true while animations may play. */
export function useMotionAllowed(): boolean {
  return !useMediaQuery(reducedMotionQuery);
}

function backdropSupported(): boolean {
  const css = typeof CSS !== 'undefined' ? CSS : undefined;
  if (!css?.supports) return false;
  return css.supports('backdrop-filter', 'blur(1px)') || css.supports('-webkit-backdrop-filter', 'blur(1px)');
}

function transparencyAttribute(): boolean {
  return typeof document !== 'undefined' && document.documentElement.dataset.transparency === 'reduce';
}

/** True when surfaces should be flat: the system asks, more contrast, the document says so, or no blur. */
export function useReducedTransparency(): boolean {
  const system = useMediaQuery('(prefers-reduced-transparency: reduce)');
  const contrast = useMediaQuery('(prefers-contrast: more)');
  const [attribute, setAttribute] = useState(transparencyAttribute);
  const [supported] = useState(backdropSupported);
  useEffect(() => {
    if (typeof MutationObserver === 'undefined') return;
    const observer = new MutationObserver(() => setAttribute(transparencyAttribute()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-transparency'] });
    setAttribute(transparencyAttribute());
    return () => observer.disconnect();
  }, []);
  return system || contrast || attribute || !supported;
}
