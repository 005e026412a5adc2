import { useEffect, type PointerEvent } from 'react';
import { getCurrentWindow, isDesktopApp } from '../../bridge';

function startDragging(e: PointerEvent<HTMLElement>) {
  if (e.button !== 0 || !isDesktopApp()) return;
  void getCurrentWindow()
    .startDragging()
    .catch(() => {});
}

/** An empty area of the title bar by which the window is moved. */
export function WindowDragRegion({ className }: { className?: string }) {
  return (
    <div
      aria-hidden="true"
      data-window-drag-region=""
      onPointerDown={startDragging}
      className={className ?? 'absolute inset-0'}
    />
  );
}

/**
 * Marks the document `data-fullscreen` while the window is fullscreen, which takes the title
 * bar's height away. Only a window covering the screen is asked.
 */
export function useFullscreenFlag(): void {
  useEffect(() => {
    const root = document.documentElement;
    let frame = 0;
    let live = true;
    const clear = () => root.removeAttribute('data-fullscreen');
    const check = () => {
      frame = 0;
      const covers =
        window.innerWidth >= window.screen.width && window.innerHeight >= window.screen.height - 48;
      if (!isDesktopApp() || !covers) return clear();
      getCurrentWindow()
        .isFullscreen()
        .then(
          (on) => {
            if (!live) return;
            if (on) root.setAttribute('data-fullscreen', '');
            else clear();
          },
          () => live && clear(),
        );
    };
    const onResize = () => {
      if (!frame) frame = requestAnimationFrame(check);
    };
    check();
    window.addEventListener('resize', onResize);
    return () => {
      live = false;
      if (frame) cancelAnimationFrame(frame);
      window.removeEventListener('resize', onResize);
    };
  }, []);
}
