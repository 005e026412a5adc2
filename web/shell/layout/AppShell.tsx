import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type RefObject } from 'react';
import { Outlet, useLocation } from 'react-router';
import {
  animate,
  motion,
  useMotionValue,
  useMotionValueEvent,
  useTransform,
  type MotionValue,
} from 'motion/react';
import { cn } from '../../ui/cn';
import { Progress } from '../../ui/feedback';
import { useMediaQuery, useMotionAllowed } from '../../ui/media';
import { quickFade, springs, springTransition, wideQuery } from '../../ui/motion';
import { useAtmosphere } from '../atmosphere';
import { AtmosphereBand } from '../band/AtmosphereBand';
import { OnBandContext, OwnBandContext, PageBandSwitchContext } from '../band/bandContexts';
import { bandHue, pageTint } from '../band/bandModel';
import { useSlot, useSlots } from '../registry';
import { SearchPalette } from '../search/SearchPalette';
import { pageMaterial } from '../sidebar/navModel';
import { Sidebar, SidebarDrawer, SidebarRail, useSidebar } from '../sidebar/Sidebar';
import { SidebarFoot, SidebarNav } from '../sidebar/SidebarNav';
import { useStudyView } from '../studyView';
import { TabBar } from '../tabs/TabBar';
import { useAssistantHeld, useAssistantOpen } from './assistantOpen';
import { ShellBackground } from './Background';
import { materialProps, useScrollingFlag } from './materials';
import { ScrollEdge, useScrollEdge } from './ScrollEdge';
import { ShellActionsContext, type ShellActions } from './shellActions';
import { ConnectionStatusLink, WeekLabel } from './StatusItems';
import { Toast } from './Toast';
import { useFullscreenFlag, WindowDragRegion } from './WindowDrag';

const panelWidth = 440;

/** The current time, refreshed every minute for the bar's status items. */
function useMinute(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const id = setInterval(() => setNow(new Date()), 60_000);
    return () => clearInterval(id);
  }, []);
  return now;
}

function Rail({ holdOn }: { holdOn: boolean }) {
  const rail = (
    <SidebarRail foot={<SidebarFoot />}>
      <SidebarNav canPin={!holdOn} />
    </SidebarRail>
  );
  // A page holding the window gets a closed rail of its own, so the stored choice is untouched.
  return holdOn ? <Sidebar defaultPinned={false}>{rail}</Sidebar> : rail;
}

/** The assistant panel, re-rendered with the open progress as it moves. */
function SheetSlot({
  open,
  onClose,
  progress,
  anchor,
}: {
  open: boolean;
  onClose: () => void;
  progress: MotionValue<number>;
  anchor: RefObject<HTMLElement | null>;
}) {
  const Sheet = useSlot('AssistantSheet');
  const [p, setP] = useState(progress.get());
  useMotionValueEvent(progress, 'change', setP);
  return Sheet ? <Sheet open={open} onClose={onClose} progress={p} anchor={anchor} /> : null;
}

function TopBar({
  onBand,
  clear,
  overBand,
  scrolledUnder,
}: {
  onBand: boolean;
  clear: boolean;
  overBand: boolean;
  scrolledUnder: boolean;
}) {
  const now = useMinute();
  const study = useStudyView();
  const { RecordingPill, NotificationsBell } = useSlots();
  return (
    <header
      data-slot="top-bar"
      data-clear={clear ? '' : undefined}
      data-over-band={overBand ? '' : undefined}
      {...materialProps(
        'bar',
        cn(
          'top-bar @container sticky top-0 z-20 h-[calc(3rem+var(--titlebar-h))] pt-(--titlebar-h) md:h-12 md:pt-0',
          onBand && 'on-band',
        ),
      )}
    >
      <WindowDragRegion />
      <div className="pointer-events-none relative flex h-12 items-center gap-2 px-3 md:px-4">
        <div className="pointer-events-auto flex md:hidden">
          <SidebarDrawer foot={<SidebarFoot />}>
            <SidebarNav canPin={false} />
          </SidebarDrawer>
        </div>
        <TabBar className="pointer-events-auto min-w-0 shrink" />
        <div className="flex-1" />
        <div className="pointer-events-auto flex shrink-0 items-center gap-2">
          <WeekLabel now={now} />
          <ConnectionStatusLink now={now} />
          {RecordingPill ? <RecordingPill /> : null}
          {NotificationsBell ? <NotificationsBell now={now} /> : null}
        </div>
      </div>
      {study.live.state === 'syncing' ? (
        <Progress label="Syncing Canvas" className="top-auto bottom-0" />
      ) : null}
      <ScrollEdge side="top" surface="bar" active={scrolledUnder} />
    </header>
  );
}

export function AppShell() {
  useFullscreenFlag();
  const { pathname } = useLocation();
  const panel = useAssistantOpen();
  const holdOn = useAssistantHeld();
  const { pinned } = useSidebar();
  const study = useStudyView();
  const { atmosphere } = useAtmosphere();
  const motionOk = useMotionAllowed();
  const wide = useMediaQuery(wideQuery);
  const [searchOpen, setSearchOpen] = useState(false);
  const [bandOff, setBandOff] = useState(false);
  const [ownBand, setOwnBand] = useState(false);
  const avatarRef = useRef<HTMLButtonElement>(null);
  const askRef = useRef<HTMLButtonElement>(null);
  const given = useRef<HTMLElement | null>(null);
  const { AssistantSheet, UpdateBanner } = useSlots();
  const hasPanel = !!AssistantSheet;

  const anchor = useMemo<RefObject<HTMLElement | null>>(
    () => ({
      get current() {
        const g = given.current;
        return g && g.isConnected ? g : (avatarRef.current ?? askRef.current);
      },
      set current(_: HTMLElement | null) {},
    }),
    [],
  );

  const { open: panelOpen, toggle } = panel;
  const toggleAssistant = useCallback(
    (from?: HTMLElement | null) => {
      if (!hasPanel) return;
      if (!panelOpen) given.current = from ?? null;
      toggle();
    },
    [hasPanel, panelOpen, toggle],
  );

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.metaKey || e.ctrlKey) || e.altKey) return;
      const key = e.key.toLowerCase();
      if (key === 'k') {
        e.preventDefault();
        setSearchOpen((o) => !o);
      } else if (key === 'j') {
        if (!hasPanel) return;
        e.preventDefault();
        // As the avatar button does: on Vessa's page the page's own box takes the question.
        if (pathname === '/vessa') {
          document.querySelector<HTMLTextAreaElement>('[data-slot=conversation] textarea')?.focus();
          return;
        }
        const focused = document.activeElement as HTMLElement | null;
        const inPanel = focused?.closest('#agent-panel');
        const usable = focused && focused !== document.body && !inPanel ? focused : null;
        toggleAssistant(usable);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [hasPanel, toggleAssistant, pathname]);

  // The page scrolls inside its own column, so the rail and the bar never repaint with it.
  const column = useRef<HTMLDivElement>(null);
  const shell = useRef<HTMLDivElement>(null);
  useScrollingFlag(column, shell);
  useEffect(() => {
    if (column.current) column.current.scrollTop = 0;
  }, [pathname]);

  const progress = useMotionValue(panelOpen ? 1 : 0);
  useEffect(() => {
    const controls = animate(
      progress,
      panelOpen ? 1 : 0,
      motionOk ? springTransition(springs.move) : quickFade,
    );
    return () => controls.stop();
  }, [panelOpen, motionOk, progress]);
  const roomForPanel = hasPanel && wide && !holdOn && pathname !== '/vessa';
  const paddingRight = useTransform(progress, (p) => (roomForPanel ? p * panelWidth : 0));

  const units = study.units.map((u) => u.code);
  const hue = bandHue({
    path: pathname,
    atmosphere,
    holdOn,
    bandOff,
    ownBand,
    unitCodes: units,
    unitTone: study.unitTone,
  });
  const kind = pageTint(pathname);
  const bandHeight = pathname === '/today' ? 480 : 420;
  const [topSentinel, scrolledUnder] = useScrollEdge({ offset: 24 });
  const [bandSentinel, bandPast] = useScrollEdge({ offset: 48 });
  const onShellBand = hue !== null;
  const ownShows = ownBand && atmosphere !== 'off';
  const barOnBand = onShellBand || ownShows;
  const overBand = (onShellBand && scrolledUnder && !bandPast) || (ownShows && scrolledUnder);

  const material = pageMaterial(pathname);
  const actions = useMemo<ShellActions>(
    () => ({
      openSearch: () => setSearchOpen(true),
      hasAssistantPanel: hasPanel,
      assistantOpen: panelOpen,
      toggleAssistant,
      avatarRef,
      askRef,
    }),
    [hasPanel, panelOpen, toggleAssistant],
  );

  return (
    <ShellActionsContext.Provider value={actions}>
      <div
        ref={shell}
        data-slot="app-shell"
        className="grid h-screen grid-cols-1 overflow-hidden bg-ground [--chrome-top:calc(3rem+var(--titlebar-h))] md:grid-cols-[var(--side-w)_minmax(0,1fr)] md:[--chrome-top:3rem]"
        style={{ '--side-w': holdOn || !pinned ? '64px' : '220px' } as CSSProperties}
      >
        <Rail holdOn={holdOn} />
        <motion.div
          ref={column}
          data-slot="page-column"
          className="@container relative isolate h-screen min-w-0 overflow-y-auto"
          style={{ paddingRight }}
        >
          {hue ? (
            <div
              aria-hidden="true"
              className="pointer-events-none absolute inset-x-0 top-0 -z-10"
              style={{ height: bandHeight }}
            >
              <AtmosphereBand hue={hue} tint={kind?.kind === 'app' ? kind.tint : undefined} />
              <div ref={bandSentinel} className="absolute inset-x-0 bottom-0 h-px" />
            </div>
          ) : null}
          <TopBar
            onBand={barOnBand}
            clear={barOnBand && !scrolledUnder}
            overBand={overBand}
            scrolledUnder={scrolledUnder}
          />
          <div ref={topSentinel} aria-hidden="true" className="-mb-px h-px" />
          <main
            data-slot="page"
            data-material={material}
            className={cn(
              'mx-auto w-full',
              material !== 'bleed' && 'px-6 pt-6 pb-20 @5xl:px-9 @5xl:pt-7',
              material === 'reading' && !holdOn && 'max-w-[calc(968px+4.5rem)]',
            )}
          >
            {UpdateBanner ? <UpdateBanner className="mb-4" /> : null}
            <OnBandContext.Provider value={onShellBand}>
              <PageBandSwitchContext.Provider value={setBandOff}>
                <OwnBandContext.Provider value={setOwnBand}>
                  <Outlet />
                </OwnBandContext.Provider>
              </PageBandSwitchContext.Provider>
            </OnBandContext.Provider>
          </main>
        </motion.div>
      </div>
      <SheetSlot open={panelOpen} onClose={panel.close} progress={progress} anchor={anchor} />
      <SearchPalette open={searchOpen} onClose={() => setSearchOpen(false)} />
      <ShellBackground />
      <Toast message={study.toastMessage} />
    </ShellActionsContext.Provider>
  );
}
