// The lecture's Make toolbar: clean notes and the summary from the class, and the Make more menu
// with each kind's reason, its last making or its help.
import { Menu } from '@base-ui/react/menu';
import { Button, buttonVariants } from '../ui';
import { generatedKinds, kindSpec } from './generation';
import type { StudySession } from './sessionRecord';
import type { useSessionMake } from './useSessionMake';

type Made = StudySession['generated'];

export function MakeToolbar({
  make,
  generated,
}: {
  make: ReturnType<typeof useSessionMake>;
  generated: Made;
}) {
  const running = make.running;
  return (
    <div
      role="toolbar"
      aria-label="Make from this class"
      className="flex flex-wrap items-center gap-2"
      data-tour="study-tools"
    >
      {(['clean', 'summary'] as const).map((k) => {
        const why = make.why(k);
        const spec = kindSpec(k);
        return (
          <Button
            key={k}
            size="sm"
            variant="outline"
            data-tour={`study-${k}`}
            title={why ?? spec.help}
            disabled={running !== null}
            onClick={() => void make.run(k)}
          >
            {running === k ? `Making ${spec.tab.toLowerCase()}` : spec.label}
          </Button>
        );
      })}
      <MakeMenu make={make} generated={generated} />
      {running ? <span className="text-sm text-ink-3">Vessa is working</span> : null}
    </div>
  );
}

const madeDay = (at: number) =>
  new Intl.DateTimeFormat('en-AU', { day: 'numeric', month: 'short' }).format(at);

function MakeMenu({ make, generated }: { make: ReturnType<typeof useSessionMake>; generated: Made }) {
  const running = make.running;
  const more = generatedKinds.filter((k) => !k.fromClass);
  const mine = running && !kindSpec(running).fromClass ? running : null;
  return (
    <MoreMenuButton
      label={mine ? `Making ${kindSpec(mine).tab.toLowerCase()}` : 'Make more'}
      disabled={running !== null}
      entries={more.map((k) => {
        const why = make.why(k.kind);
        const before = generated[k.kind];
        const again = before
          ? k.kind === 'flashcards'
            ? `Made ${madeDay(before.at)}. Making them again files a new set.`
            : `Made ${madeDay(before.at)}. Making it again replaces ${before.file} and keeps the old one in versions.`
          : null;
        return {
          label: k.label,
          help: why ?? again ?? k.help,
          disabled: why !== null,
          onSelect: () => void make.run(k.kind),
        };
      })}
    />
  );
}

function MoreMenuButton({
  label,
  disabled,
  entries,
}: {
  label: string;
  disabled: boolean;
  entries: { label: string; help: string; disabled: boolean; onSelect(): void }[];
}) {
  return (
    <Menu.Root>
      <Menu.Trigger disabled={disabled} className={buttonVariants({ variant: 'outline', size: 'sm' })}>
        {label}
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="bottom" align="start" sideOffset={4} className="z-50 outline-none">
          <Menu.Popup
            aria-label="Make more"
            className="max-w-80 min-w-56 rounded-lg bg-raise p-1 text-ink shadow-float outline-none"
          >
            {entries.map((e) => (
              <Menu.Item
                key={e.label}
                disabled={e.disabled}
                onClick={e.onSelect}
                className="flex cursor-default flex-col items-start rounded-md px-2 py-1.5 text-md outline-none select-none data-disabled:opacity-50 data-highlighted:bg-hover"
              >
                <span>{e.label}</span>
                <span className="text-xs text-ink-3">{e.help}</span>
              </Menu.Item>
            ))}
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}
