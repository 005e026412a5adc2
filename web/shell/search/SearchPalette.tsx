import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router';
import * as Dialog from '@radix-ui/react-dialog';
import { motion } from 'motion/react';
import { Search } from 'lucide-react';
import { isDesktopApp } from '../../bridge';
import { cn } from '../../ui/cn';
import { Kbd, Tag } from '../../ui/display';
import { useMotionAllowed } from '../../ui/media';
import { panelTweens, quickFade } from '../../ui/motion';
import { EmptyState } from '../../ui/page';
import { useFeatures } from '../features';
import { materialProps } from '../layout/materials';
import type { NoteHit } from '../contracts/notes';
import { useNoAiMode } from '../noAi';
import { useHasPage, useSlot, useSlots } from '../registry';
import { useStudyView } from '../studyView';
import { paletteGroupLabels, paletteItems, type PaletteItem } from './paletteItems';

/** Note results for a query: 120 ms after the last keystroke, at most 8, none on failure. */
function useNoteResults(open: boolean, query: string): NoteHit[] {
  const [hits, setHits] = useState<NoteHit[]>([]);
  const search = useSlot('searchNotes');
  useEffect(() => {
    const q = query.trim();
    if (!open || !isDesktopApp() || !search || q.length < 2) {
      setHits([]);
      return;
    }
    let live = true;
    const timer = setTimeout(() => {
      search(q, 8).then(
        (found) => live && setHits([...found]),
        () => live && setHits([]),
      );
    }, 120);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [open, query, search]);
  return hits;
}

export function SearchPalette({ open, onClose }: { open: boolean; onClose: () => void }) {
  const features = useFeatures();
  const study = useStudyView();
  const noAi = useNoAiMode();
  const { assessmentKindLabel, startTour } = useSlots();
  const navigate = useNavigate();
  const motionOk = useMotionAllowed();
  const [query, setQuery] = useState('');
  const [cursor, setCursor] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    setQuery('');
    setCursor(0);
  }, [open]);

  const notes = useNoteResults(open, query);
  const hasPage = useHasPage();
  const items = useMemo(
    () =>
      paletteItems(query, {
        features,
        noAi,
        units: study.units,
        assessments: study.assessments,
        notes,
        kindLabel: assessmentKindLabel,
        tourAvailable: !!startTour,
        hasPage,
      }),
    [query, features, noAi, study.units, study.assessments, notes, assessmentKindLabel, startTour, hasPage],
  );
  const at = items.length === 0 ? -1 : Math.min(cursor, items.length - 1);

  useEffect(() => {
    if (at < 0) return;
    listRef.current?.querySelector(`[data-index="${at}"]`)?.scrollIntoView?.({ block: 'nearest' });
  }, [at]);

  const choose = (item: PaletteItem | undefined) => {
    if (!item) return;
    onClose();
    if (item.action === 'tour') startTour?.('find');
    else if (item.to) navigate(item.to);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const n = items.length;
    const down = e.key === 'ArrowDown' || (e.ctrlKey && e.key === 'n');
    const up = e.key === 'ArrowUp' || (e.ctrlKey && e.key === 'p');
    if (down || up) {
      e.preventDefault();
      if (n) setCursor(((at < 0 ? 0 : at) + (down ? 1 : -1) + n) % n);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      choose(items[at]);
    }
  };

  const optionId = (i: number) => `palette-option-${i}`;
  return (
    <Dialog.Root open={open} onOpenChange={(o) => !o && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay
          data-slot="palette-scrim"
          className="fixed inset-0 z-70 bg-scrim animate-[fade-in_0.12s_ease-out]"
        />
        <Dialog.Content
          data-slot="search-palette"
          aria-describedby={undefined}
          onOpenAutoFocus={(e) => {
            e.preventDefault();
            input.current?.focus();
          }}
          className="fixed top-[12vh] left-1/2 z-70 w-[calc(100vw-2rem)] max-w-[560px] -translate-x-1/2 outline-none animate-[fade-in_0.12s_ease-out]"
        >
          <motion.div
            initial={{ opacity: 0, y: motionOk ? 8 : 0 }}
            animate={{ opacity: 1, y: 0 }}
            transition={motionOk ? panelTweens.palette : quickFade}
            {...materialProps('popover', 'overflow-hidden rounded-xl shadow-float')}
          >
            <Dialog.Title className="sr-only">Find</Dialog.Title>
            <div className="flex h-12 items-center gap-3 border-b border-line px-4">
              <Search className="size-4 shrink-0 text-ink-3" aria-hidden="true" />
              <input
                ref={input}
                role="combobox"
                aria-label="Find"
                aria-expanded={items.length > 0}
                aria-controls="palette-list"
                aria-activedescendant={at >= 0 ? optionId(at) : undefined}
                aria-autocomplete="list"
                placeholder="Find a page, unit, assessment or note"
                value={query}
                onChange={(e) => setQuery(e.target.value)}
                onKeyDown={onKeyDown}
                className="min-w-0 flex-1 bg-transparent text-base text-ink outline-none placeholder:text-ink-3"
              />
              <Kbd className="hidden sm:inline-flex">esc</Kbd>
            </div>
            {items.length === 0 ? (
              <EmptyState
                title="Nothing found"
                body={query.trim() ? 'No page, unit, assessment or note matches.' : undefined}
                size="sm"
                align="center"
              />
            ) : (
              <div
                ref={listRef}
                id="palette-list"
                role="listbox"
                aria-label="Results"
                className="max-h-[52vh] overflow-y-auto p-1.5"
              >
                {items.map((item, i) => {
                  const head = i === 0 || items[i - 1].kind !== item.kind;
                  const current = i === at;
                  return (
                    <div key={item.id} role="presentation">
                      {head ? (
                        <div role="presentation" className="px-2.5 pt-2 pb-1 type-label text-ink-3">
                          {paletteGroupLabels[item.kind]}
                        </div>
                      ) : null}
                      <div
                        id={optionId(i)}
                        role="option"
                        aria-selected={current}
                        data-index={i}
                        onPointerMove={() => i !== at && setCursor(i)}
                        onClick={() => choose(item)}
                        className={cn(
                          'flex h-9 cursor-default items-center gap-2.5 rounded-md px-2.5 text-md',
                          current ? 'bg-hover text-ink' : 'text-ink-2',
                        )}
                      >
                        <span className="min-w-0 flex-1 truncate">{item.title}</span>
                        {item.code ? <Tag tone={study.unitTone(item.code)}>{item.code}</Tag> : null}
                        {item.sub ? (
                          <span className="hidden max-w-[45%] truncate text-sm text-ink-3 sm:block">
                            {item.sub}
                          </span>
                        ) : null}
                      </div>
                    </div>
                  );
                })}
              </div>
            )}
          </motion.div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
