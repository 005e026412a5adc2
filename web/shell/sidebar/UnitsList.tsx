import { useContext, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { Link, useLocation } from 'react-router';
import { unitDiscClass } from '../../ui/classes';
import { cn } from '../../ui/cn';
import { TooltipWrap } from '../../ui/tooltip';
import { unitInitials, unitTagClass, type UnitColour } from '../../ui/units';
import { isAtOrBelow, paths } from '../paths';
import { useSlots } from '../registry';
import { useStudyView } from '../studyView';
import { badgesPerStrip, nextUpText, sidebarUnitLayout } from './navModel';
import { RailText, RailTooltip, rowClass, useBackgroundOpen, NavGroup } from './NavRow';
import { SidebarScrollerContext, useSidebar } from './Sidebar';

function useAvailableSpace(list: HTMLElement | null, scroller: HTMLElement | null, drawer: boolean) {
  const [space, setSpace] = useState<{ height: number | null; width: number | null }>({
    height: null,
    width: null,
  });
  useEffect(() => {
    if (drawer || !list || !scroller) {
      setSpace({ height: null, width: null });
      return;
    }
    const measure = () => {
      const height = Math.floor(scroller.getBoundingClientRect().bottom - list.getBoundingClientRect().top);
      const width = Math.floor(list.getBoundingClientRect().width);
      setSpace((s) => (s.height === height && s.width === width ? s : { height, width: width || null }));
    };
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(scroller);
    if (scroller.parentElement) observer?.observe(scroller.parentElement);
    window.addEventListener('resize', measure);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [list, scroller, drawer]);
  return space;
}

const isUnder = (path: string, code: string) => isAtOrBelow(path, paths.unit(code));

function UnitBadge({
  code,
  initials,
  tone,
  className,
}: {
  code: string;
  initials: string;
  tone?: UnitColour | null;
  className?: string;
}) {
  return (
    <span
      aria-hidden="true"
      data-hue={tone ?? undefined}
      className={cn(unitDiscClass, unitTagClass(tone), className)}
    >
      {initials || code.slice(0, 2)}
    </span>
  );
}

/** A unit's link in the rail: named with its next class, opened in the background on request. */
function useUnitLink(code: string, line: string | null, active: boolean) {
  const { close } = useSidebar();
  const to = paths.unit(code);
  const background = useBackgroundOpen(to);
  return {
    to,
    'aria-label': line ? `${code}, ${line}` : code,
    'aria-current': active ? ('page' as const) : undefined,
    onClick: (e: MouseEvent<HTMLAnchorElement>) => !background.onClick(e) && close(),
    onAuxClick: background.onAuxClick,
  };
}

function UnitRow({
  code,
  next,
  tone,
  initials,
  active,
}: {
  code: string;
  next: string | null;
  tone?: UnitColour | null;
  initials: string;
  active: boolean;
}) {
  const link = useUnitLink(code, next, active);
  return (
    <RailTooltip tip={next ? `${code} · ${next}` : code}>
      <Link {...link} className={cn(rowClass(active), 'h-8 gap-2.5 px-[14px]')}>
        <UnitBadge code={code} initials={initials} tone={tone} className="size-6 text-[10px]" />
        <RailText className="flex min-w-0 flex-1 flex-col leading-tight">
          <span className="type-mono text-ink">{code}</span>
          {next ? <span className="truncate text-xs text-ink-3">{next}</span> : null}
        </RailText>
      </Link>
    </RailTooltip>
  );
}

function UnitBadgeLink({
  code,
  line,
  tone,
  initials,
  active,
}: {
  code: string;
  line: string | null;
  tone?: UnitColour | null;
  initials: string;
  active: boolean;
}) {
  const link = useUnitLink(code, line, active);
  return (
    <TooltipWrap tooltip={line ? `${code} · ${line}` : code}>
      <Link {...link} className="rounded-full outline-none focus-visible:outline-2">
        <UnitBadge code={code} initials={initials} tone={tone} />
      </Link>
    </TooltipWrap>
  );
}

function MoreRow({ count, active, compact }: { count: number; active: boolean; compact: boolean }) {
  const { close } = useSidebar();
  const label = `${count} more unit${count === 1 ? '' : 's'}`;
  const background = useBackgroundOpen('/units');
  return (
    <RailTooltip tip={label}>
      <Link
        to="/units"
        aria-label={label}
        aria-current={active ? 'page' : undefined}
        className={
          compact
            ? cn(
                'inline-flex size-7 items-center justify-center rounded-full bg-hover type-label text-ink-2 outline-none',
                active && 'bg-side-active text-ink',
              )
            : cn(rowClass(active), 'h-8 px-[14px]')
        }
        onClick={(e) => !background.onClick(e) && close()}
        onAuxClick={background.onAuxClick}
      >
        <span
          className={cn(
            'inline-flex size-6 shrink-0 items-center justify-center type-label',
            !compact && 'rounded-full bg-hover',
          )}
        >
          +{count}
        </span>
        {compact ? null : <RailText className="flex-1">{label}</RailText>}
      </Link>
    </RailTooltip>
  );
}

/** The student's units: rows while they fit, a strip of badges when the rail is tall enough for those. */
export function UnitsList() {
  const { open, drawer } = useSidebar();
  const scroller = useContext(SidebarScrollerContext);
  const study = useStudyView();
  const { pathname } = useLocation();
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const space = useAvailableSpace(list, scroller, drawer);
  const codes = useMemo(() => study.units.map((u) => u.code), [study.units]);
  const nowRef = useRef(new Date());
  const { nextUpByUnit, sessionStreamOfTitle } = useSlots();
  const next = useMemo(
    () =>
      nextUpByUnit
        ? nextUpByUnit(nowRef.current, codes, study.assessments, study.timetable?.events ?? null)
        : null,
    [codes, study.assessments, study.timetable, nextUpByUnit],
  );
  if (codes.length === 0) return <div aria-hidden="true" className="h-3" />;

  const layout = sidebarUnitLayout(codes.length, space.height, open, badgesPerStrip(space.width));
  const shown = codes.slice(0, layout.shown);
  const hidden = codes.slice(layout.shown);
  const nextOf = (code: string) => nextUpText(next?.get(code), nowRef.current, sessionStreamOfTitle);
  const moreActive = layout.left > 0 && hidden.some((c) => isUnder(pathname, c));
  const body =
    layout.shown === 0 && layout.left === 0 ? null : layout.layout === 'rows' ? (
      <div className="flex flex-col gap-0.5">
        {shown.map((code) => (
          <UnitRow
            key={code}
            code={code}
            next={nextOf(code)}
            tone={study.unitTone(code)}
            initials={unitInitials(code, codes)}
            active={isUnder(pathname, code)}
          />
        ))}
        {layout.left > 0 ? <MoreRow count={layout.left} active={moreActive} compact={false} /> : null}
      </div>
    ) : (
      <div className="flex flex-wrap gap-1 px-1 py-0.5">
        {shown.map((code) => (
          <UnitBadgeLink
            key={code}
            code={code}
            line={nextOf(code)}
            tone={study.unitTone(code)}
            initials={unitInitials(code, codes)}
            active={isUnder(pathname, code)}
          />
        ))}
        {layout.left > 0 ? <MoreRow count={layout.left} active={moreActive} compact /> : null}
      </div>
    );
  return (
    <div ref={setList} data-slot="sidebar-units" data-layout={layout.layout}>
      {body ? (
        <NavGroup label="Units" bare={!layout.label} className={cn('pb-0', !open && 'pt-3.5')}>
          {body}
        </NavGroup>
      ) : null}
      {layout.spacer ? <div aria-hidden="true" className="h-3" /> : null}
    </div>
  );
}
