// The starters row under a box, the standalone box that asks on the Vessa page, and the compact
// panel's greeting with a suggestion typed out.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { useOpenAssistant } from '../../shell/layout/assistantOpen';
import { Button } from '../../ui/button';
import { cn } from '../../ui/cn';
import { useMotionAllowed } from '../../ui/media';
import { ChatBox } from '../chatbox/ChatBox';
import { useAssistant } from '../controller';
import { isLinkStarter, type Starter } from './scope';
import { typedFrame, typedSuggestions } from './typedOut';

function StarterRow({
  starters,
  onPick,
  align = 'start',
  oneRow = false,
}: {
  starters: readonly Starter[];
  onPick: (text: string) => void;
  align?: 'start' | 'center';
  oneRow?: boolean;
}) {
  const navigate = useNavigate();
  const row = useRef<HTMLDivElement | null>(null);
  // One row only: a starter that would wrap is hidden, and so is every one after it.
  useLayoutEffect(() => {
    const el = row.current;
    if (!oneRow || !el) return;
    const fit = () => {
      const items = [...el.children] as HTMLElement[];
      items.forEach((c) => (c.hidden = false));
      const top = items[0]?.offsetTop ?? 0;
      let over = false;
      for (const c of items) {
        over = over || c.offsetTop > top;
        c.hidden = over;
      }
    };
    fit();
    if (typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(fit);
    watch.observe(el);
    return () => watch.disconnect();
  }, [oneRow, starters]);
  if (!starters.length) return null;
  return (
    <div
      ref={row}
      data-slot="starters"
      className={cn(
        'flex flex-wrap gap-2',
        align === 'center' && 'justify-center',
        oneRow && 'gap-x-5 gap-y-0',
      )}
    >
      {starters.map((s) =>
        isLinkStarter(s) ? (
          <Button key={s.label} size="xs" variant="outline" title={s.hint} onClick={() => navigate(s.link)}>
            {s.label}
          </Button>
        ) : (
          <Button key={s.label} size="xs" variant="outline" onClick={() => onPick(s.text)}>
            {s.label}
          </Button>
        ),
      )}
    </div>
  );
}

export function StarterPrompts({
  starters,
  placeholder = 'Ask about your units, files and notes',
  box,
  onPick,
  align,
}: {
  starters: readonly Starter[];
  placeholder?: string;
  box?: ReactNode;
  onPick: (text: string) => void;
  align?: 'start' | 'center';
}) {
  if (box)
    return (
      <div className="flex w-full flex-col gap-2">
        {box}
        <StarterRow starters={starters} onPick={onPick} align={align} />
      </div>
    );
  return <StandaloneBox starters={starters} placeholder={placeholder} onPick={onPick} align={align} />;
}

function StandaloneBox({
  starters,
  placeholder,
  onPick,
  align,
}: {
  starters: readonly Starter[];
  placeholder: string;
  onPick: (text: string) => void;
  align?: 'start' | 'center';
}) {
  const api = useAssistant();
  const open = useOpenAssistant();
  const [draft, setDraft] = useState('');
  return (
    <div className="flex w-full flex-col gap-2">
      <ChatBox
        value={draft}
        onChange={setDraft}
        placeholder={placeholder}
        loading={api.busy}
        onStop={api.stop}
        onSend={(text, pictures) => {
          open({ where: 'page' });
          void api.ask(text, { images: pictures }).then((taken) => {
            if (!taken) setDraft(text);
          });
        }}
      />
      {draft ? null : (
        <StarterRow
          starters={starters}
          onPick={(t) => {
            setDraft(t);
            onPick(t);
          }}
          align={align}
          oneRow
        />
      )}
    </div>
  );
}

/** The suggestion on screen: typed out in turn, or the first whole without motion. */
function useTypedOut(texts: readonly string[], moving: boolean): { index: number; text: string } {
  const [ms, setMs] = useState(0);
  const key = texts.join('\n');
  useEffect(() => {
    setMs(0);
    if (!moving || !texts.length) return;
    const started = Date.now();
    const timer = setInterval(() => setMs(Date.now() - started), 38);
    return () => clearInterval(timer);
    // The texts are read through their joined key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, moving]);
  if (!texts.length) return { index: 0, text: '' };
  return moving ? typedFrame(texts, ms) : { index: 0, text: texts[0] };
}

export function AssistantHeader({
  greeting,
  suggestions,
  onPick,
  onScreen,
  onAvatar,
  avatar,
}: {
  greeting: string;
  suggestions: readonly Starter[];
  onPick: (text: string) => void;
  onScreen: boolean;
  onAvatar?: () => void;
  avatar?: ReactNode;
}) {
  const motion = useMotionAllowed();
  const typed = typedSuggestions(suggestions);
  const shown = useTypedOut(
    typed.map((t) => t.shown),
    motion && onScreen,
  );
  const current = typed[shown.index];
  return (
    <div className="flex flex-col items-center gap-2 py-6 text-center" data-slot="assistant-header">
      {avatar ? (
        onAvatar ? (
          <button type="button" aria-label="Talk to Vessa" title="Talk to Vessa out loud" onClick={onAvatar}>
            {avatar}
          </button>
        ) : (
          avatar
        )
      ) : null}
      <h2 className="text-lg font-semibold">{greeting}</h2>
      {current ? (
        <button
          type="button"
          title="Put this in the box"
          className="min-h-5 text-sm text-ink-3 hover:text-ink"
          onClick={() => onPick(current.text)}
        >
          <span aria-hidden>{shown.text}</span>
          <span className="sr-only">{current.shown}</span>
        </button>
      ) : null}
    </div>
  );
}
