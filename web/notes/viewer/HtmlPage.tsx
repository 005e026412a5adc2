// A preview page in a frame that may do nothing: no scripts, no forms, no navigation, no
// referrer. The back end already filtered the page; the frame does not rely on that.
import type { CSSProperties } from 'react';
import type { HtmlFamily } from './open';

export function HtmlPage({
  html,
  family,
  width,
  height,
  available,
  availableHeight,
  presenting = false,
  title,
}: {
  html: string;
  family: HtmlFamily;
  width: number | null;
  height: number | null;
  available: number;
  availableHeight?: number;
  presenting?: boolean;
  title: string;
}) {
  const frame = (style: CSSProperties) => (
    <iframe
      title={title}
      sandbox=""
      referrerPolicy="no-referrer"
      srcDoc={html}
      className="block border-0 bg-white"
      style={style}
    />
  );
  if (family === 'slides' && width && height) {
    const scale =
      presenting && availableHeight
        ? Math.min(available / width, availableHeight / height)
        : available / width;
    return (
      <div
        className={presenting ? 'mx-auto' : undefined}
        style={{ width: width * scale, height: height * scale, overflow: 'hidden' }}
      >
        {frame({ width, height, transform: `scale(${scale})`, transformOrigin: '0 0' })}
      </div>
    );
  }
  if (family === 'document' && width) {
    const scale = Math.min(available / width, 1.5);
    const tall = 1100;
    return (
      <div style={{ width: width * scale, height: tall * scale, overflow: 'hidden' }}>
        {frame({ width, height: tall, transform: `scale(${scale})`, transformOrigin: '0 0' })}
      </div>
    );
  }
  return frame({ width: '100%', height: family === 'sheet' ? '70vh' : '80vh' });
}
