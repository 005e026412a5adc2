import { useState } from 'react';
import { Link } from 'react-router';
import { AnimatePresence, motion } from 'motion/react';
import { ChevronDown } from 'lucide-react';
import {
  ConnectionStatus,
  Label,
  Mono,
  PageGrid,
  PageHeader,
  Section,
  buttonVariants,
  cn,
  collapseMotion,
  groupGapClass,
  useMotionAllowed,
} from '../ui';
import { isDesktopApp } from '../bridge';
import { paths } from '../shell/paths';
import { useZazOptional } from '../study/data/studyData';
import { useProviderKeyCheck } from '../assistant/aiKeys';
import { connectionsSummary, plainTerms, privacyDestinations } from './privacy';
import { words } from '../platform/words';

export function DestinationList() {
  const [open, setOpen] = useState<string | null>(null);
  const motionOk = useMotionAllowed();
  const m = collapseMotion(motionOk);
  return (
    <div data-slot="destination-list" className="flex flex-col divide-y divide-line">
      {privacyDestinations.map((row) => {
        const expanded = open === row.host;
        const pairs: [string, string][] = [
          ['What is sent', row.what],
          ['When', row.when],
          ...(row.also ? ([['Also reaches', row.also]] as [string, string][]) : []),
          ['Called', row.name],
        ];
        return (
          <div key={row.host}>
            <button
              type="button"
              aria-expanded={expanded}
              onClick={() => setOpen(expanded ? null : row.host)}
              className="flex min-h-14 w-full items-center gap-3 px-(--pad-card) text-left"
            >
              <span className="flex min-w-0 flex-1 flex-col">
                <Mono className="truncate text-ink-1">{row.host}</Mono>
                <span className="truncate text-sm font-medium text-ink-3">{row.shown}</span>
              </span>
              <span className="sr-only">{`${expanded ? 'Hide' : 'Show'} what is sent to ${row.host}`}</span>
              <ChevronDown
                aria-hidden="true"
                className={cn(
                  'size-4 transition-colors duration-120',
                  expanded ? 'text-ink-1' : 'text-ink-3',
                )}
              />
            </button>
            <AnimatePresence initial={false}>
              {expanded ? (
                <motion.div key="open" {...m} className="overflow-hidden">
                  <dl className="flex flex-col gap-3 bg-surface-2 px-(--pad-card) py-3">
                    {pairs.map(([label, text]) => (
                      <div key={label} className="flex flex-col gap-1">
                        <dt>
                          <Label>{label}</Label>
                        </dt>
                        <dd className="max-w-[68ch] text-sm font-medium text-ink-2">{text}</dd>
                      </div>
                    ))}
                  </dl>
                </motion.div>
              ) : null}
            </AnimatePresence>
          </div>
        );
      })}
    </div>
  );
}

const diagramName = `Lumora and your notes folder sit on ${words.thisComputer}. From there it sends help messages to the Lumora team when you send one, checks the Lumora update manifest for a newer version, reads Canvas, calls the AI provider you chose when you ask Vessa, fetches your timetable subscription, reads the title of a link when you paste one into Vessa, and downloads Vessa's voice once.`;

export function DataFlowDiagram() {
  return (
    <figure className="flex flex-col gap-3">
      <div className="overflow-x-auto">
        <svg role="img" aria-label={diagramName} viewBox="0 0 600 496" className="w-full min-w-[500px]">
          <defs>
            <marker
              id="privacy-arrow"
              viewBox="0 0 10 10"
              refX="9"
              refY="5"
              markerWidth="6"
              markerHeight="6"
              orient="auto-start-reverse"
            >
              <path d="M0 0 L10 5 L0 10 z" className="fill-ink-3" />
            </marker>
          </defs>
          <rect
            x={8}
            y={135}
            width={236}
            height={226}
            rx={10}
            strokeDasharray="4 4"
            className="fill-surface-2 stroke-line"
          />
          <text x={22} y={157} className="fill-ink-3 text-xs font-semibold">
            THIS MAC
          </text>
          <rect x={22} y={173} width={208} height={64} rx={8} className="fill-surface stroke-line" />
          <text x={36} y={199} className="fill-ink-1 font-bold">
            Lumora
          </text>
          <line
            x1={126}
            y1={237}
            x2={126}
            y2={273}
            markerStart="url(#privacy-arrow)"
            markerEnd="url(#privacy-arrow)"
            className="stroke-ink-3"
          />
          <rect x={22} y={273} width={208} height={64} rx={8} className="fill-surface stroke-line" />
          <text x={36} y={299} className="fill-ink-1 font-bold">
            Your notes folder
          </text>
          <text x={36} y={319} className="fill-ink-3 font-mono text-xs">
            Markdown files on disk
          </text>
          {privacyDestinations.map((row, i) => {
            const y = 16 + 68 * i;
            return (
              <g key={row.name}>
                <path
                  d={`M232 205 C300 205 300 ${y + 28} 368 ${y + 28}`}
                  fill="none"
                  markerEnd="url(#privacy-arrow)"
                  className="stroke-ink-3"
                />
                <rect x={370} y={y} width={222} height={56} rx={8} className="fill-surface stroke-line" />
                <text x={386} y={y + 24} className="fill-ink-1 font-bold">
                  {row.name}
                </text>
                <text x={386} y={y + 42} className="fill-ink-3 font-mono text-xs">
                  {row.shown}
                </text>
              </g>
            );
          })}
        </svg>
      </div>
      <figcaption className="text-sm font-medium text-ink-3">
        Seven destinations. Two of them are ours. The support service hears from the app only when you send a
        help message. The update manifest is the one request you do not start: it is read when the app opens
        to see whether a newer version exists, and carries nothing about you. The other five are yours, each a
        request you made: your Canvas token, the AI key you chose, the timetable link you pasted, the page
        behind a link you copied into Vessa, and Vessa's voice, downloaded once and then run on{' '}
        {words.thisComputer}. Nothing else leaves {words.thisComputer}.
      </figcaption>
    </figure>
  );
}

export function PrivacyPage() {
  const zaz = useZazOptional();
  // The active provider's key, whichever provider that is.
  const keyCheck = useProviderKeyCheck();
  const rows = connectionsSummary({
    canvasState: zaz?.live.state,
    timetableSet: !!zaz?.timetable,
    timetableError: zaz?.live.timetableError,
    vaultSet: !!zaz?.live.vault,
    aiRoute: !!zaz?.live.ai,
    keyRejected: !!keyCheck?.rejected,
  });
  return (
    <div data-slot="privacy-page">
      <PageHeader title="Privacy" sub="What Lumora connects to, and what stays here" />
      <PageGrid>
        <Section title="How your data moves" span={8} className="h-full">
          <DataFlowDiagram />
        </Section>
        <Section
          title="Connections"
          span={4}
          flush
          className="h-full"
          action={
            <Link
              to={paths.settings('connections')}
              className={buttonVariants({ variant: 'text', size: 'sm' })}
            >
              Open ›
            </Link>
          }
          footer={
            isDesktopApp()
              ? `Keys are stored in your ${words.systemKeyring}`
              : 'These connect in the Lumora desktop app'
          }
        >
          <ul className="flex flex-col divide-y divide-line">
            {rows.map((row) => (
              <li
                key={row.name}
                data-connection={row.name}
                className="flex min-h-12 items-center justify-between gap-3 px-(--pad-card)"
              >
                <strong className="truncate text-ink-1">{row.name}</strong>
                <ConnectionStatus status={row.tone} />
              </li>
            ))}
          </ul>
        </Section>
      </PageGrid>
      <Section
        title={`What leaves ${words.thisComputer}`}
        meta="Tap a row to see what is sent"
        flush
        className={groupGapClass}
        footer="These seven, and nothing else. No analytics and no crash reporting."
      >
        <DestinationList />
      </Section>
      <Section title="In plain terms" flush className={groupGapClass}>
        <ul className="flex flex-col divide-y divide-line">
          {plainTerms.map((term) => (
            <li key={term} className="px-(--pad-card) py-3 text-base text-ink-2">
              {term}
            </li>
          ))}
        </ul>
      </Section>
    </div>
  );
}
