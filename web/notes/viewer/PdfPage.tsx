// One PDF page drawn on a canvas at the screen's own sharpness.
import { useEffect, useRef } from 'react';
import { viewerPagePixels } from '../extract/limits';
import { renderScale } from './keys';
import type { PdfDocument } from './pdf';

export function PdfPage({
  doc,
  page,
  width,
  height,
  presenting = false,
  label,
}: {
  doc: PdfDocument;
  page: number;
  /** The CSS width to fill. */
  width: number;
  /** While presenting, the page also fits this height. */
  height?: number;
  presenting?: boolean;
  label?: string;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    let cancelled = false;
    let task: { cancel(): void; promise: Promise<void> } | null = null;
    (async () => {
      const p = await doc.getPage(page);
      if (cancelled || !canvas.current) return;
      const own = p.getViewport({ scale: 1 });
      const fit = height ? Math.min(width / own.width, height / own.height) : width / own.width;
      const scale = renderScale(own, fit, window.devicePixelRatio, presenting, viewerPagePixels);
      const viewport = p.getViewport({ scale });
      const el = canvas.current;
      const ctx = el.getContext('2d');
      if (!ctx) return;
      el.width = Math.floor(viewport.width);
      el.height = Math.floor(viewport.height);
      el.style.width = `${Math.floor(own.width * fit)}px`;
      el.style.height = `${Math.floor(own.height * fit)}px`;
      task = p.render({ canvasContext: ctx, viewport });
      await task.promise.catch(() => undefined);
    })().catch(() => undefined);
    return () => {
      cancelled = true;
      task?.cancel();
    };
  }, [doc, page, width, height, presenting]);
  return (
    <canvas
      ref={canvas}
      role="img"
      aria-label={label ?? `Page ${page}`}
      className="block bg-white shadow-sm"
    />
  );
}
