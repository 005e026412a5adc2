import type { CSSProperties, ReactNode } from 'react';
import { CalendarDays, Folder } from 'lucide-react';
import { cn } from './cn';
import {
  canvasLogo,
  claudeLogo,
  geminiLogo,
  grokLogo,
  openaiLogoDark,
  openaiLogoLight,
  outlookLogo,
} from './marks';

export const services = {
  canvas: 'Canvas',
  'canvas-feed': 'Canvas calendar feed',
  timetable: 'Timetable',
  outlook: 'Outlook calendar',
  notes: 'Notes folder',
  anthropic: 'Claude',
  openai: 'OpenAI',
  gemini: 'Gemini',
  xai: 'Grok',
  lumora: 'Lumora',
} as const;

export type ServiceId = keyof typeof services;

export function isServiceId(id: unknown): id is ServiceId {
  return typeof id === 'string' && Object.hasOwn(services, id);
}

// The learning platform's red, the one colour of its mark.
const canvasRed = '#E60305';

function Mask({ src, className, style }: { src: string; className?: string; style?: CSSProperties }) {
  return (
    <span
      aria-hidden="true"
      className={cn('block', className)}
      style={{
        maskImage: `url("${src}")`,
        WebkitMaskImage: `url("${src}")`,
        maskSize: 'contain',
        WebkitMaskSize: 'contain',
        maskRepeat: 'no-repeat',
        WebkitMaskRepeat: 'no-repeat',
        maskPosition: 'center',
        WebkitMaskPosition: 'center',
        ...style,
      }}
    />
  );
}

export interface ServiceMarkProps {
  service: ServiceId;
  size?: number;
  decorative?: boolean;
  label?: string;
  dim?: boolean;
  className?: string;
}

/** A service's mark on a square tile, as the connection rows show it. */
export function ServiceMark({
  service,
  size = 32,
  decorative = false,
  label,
  dim = false,
  className,
}: ServiceMarkProps) {
  const inner = Math.round(size * 0.5);
  const glyph = (Icon: typeof Folder) => (
    <Icon
      aria-hidden="true"
      strokeWidth={1.6}
      style={{ width: inner, height: inner }}
      className={dim ? 'text-ink-3' : 'text-ink'}
    />
  );
  const badge = Math.max(14, Math.round(size * 0.44));
  const away = -Math.round(badge / 3);
  const image = (src: string, side = inner, extra?: string) => (
    <img src={src} alt="" aria-hidden="true" draggable={false} width={side} height={side} className={extra} />
  );

  let drawing: ReactNode;
  let tile = 'bg-raise';
  switch (service) {
    case 'lumora':
      tile = 'bg-[white]';
      drawing = image('/lumora-logo.png', Math.round(size * 0.78));
      break;
    case 'canvas':
    case 'canvas-feed':
      drawing = <Mask src={canvasLogo} style={{ width: inner, height: inner, backgroundColor: canvasRed }} />;
      break;
    case 'timetable':
      drawing = glyph(CalendarDays);
      break;
    case 'notes':
      drawing = glyph(Folder);
      break;
    case 'outlook':
      drawing = image(outlookLogo);
      break;
    case 'anthropic':
      drawing = image(claudeLogo);
      break;
    case 'gemini':
      drawing = image(geminiLogo);
      break;
    case 'openai':
      // A padded mark: it brings its own margin and fills the tile.
      drawing = (
        <>
          {image(openaiLogoLight, size, 'dark:hidden')}
          {image(openaiLogoDark, size, 'hidden dark:block')}
        </>
      );
      break;
    case 'xai':
      drawing = (
        <Mask src={grokLogo} className="bg-[black] dark:bg-[white]" style={{ width: inner, height: inner }} />
      );
      break;
  }

  const name = label ?? services[service];
  return (
    <span
      data-slot="service-mark"
      data-service={service}
      data-dim={dim ? '' : undefined}
      role={decorative ? undefined : 'img'}
      aria-label={decorative ? undefined : name}
      aria-hidden={decorative ? true : undefined}
      className={cn(
        'relative inline-flex shrink-0 items-center justify-center overflow-visible shadow-[inset_0_0_0_1px_var(--line)]',
        tile,
        dim && 'opacity-60',
        className,
      )}
      style={{ width: size, height: size, borderRadius: Math.round(size * 0.27) }}
    >
      {drawing}
      {service === 'canvas-feed' ? (
        <span
          aria-hidden="true"
          data-slot="service-mark-badge"
          className="absolute inline-flex items-center justify-center rounded-full bg-raise shadow-[0_0_0_1px_var(--line)]"
          style={{ width: badge, height: badge, right: away, bottom: away }}
        >
          <CalendarDays
            strokeWidth={1.6}
            className={dim ? 'text-ink-3' : 'text-ink'}
            style={{ width: Math.round(badge * 0.62), height: Math.round(badge * 0.62) }}
          />
        </span>
      ) : null}
    </span>
  );
}
