import { useLocation } from 'react-router';
import {
  BookOpen,
  Brain,
  CalendarDays,
  GraduationCap,
  House,
  Layers,
  MessageCircleQuestionMark,
  Search,
  Settings,
  TextAlignStart,
} from 'lucide-react';
import { cn } from '../../ui/cn';
import { Kbd } from '../../ui/display';
import { IconMotion, MotionIcon } from '../../ui/iconMotion';
import type { IconMotionName } from '../../ui/iconMotions';
import { TooltipWrap } from '../../ui/tooltip';
import { useUniversity } from '../../study/terms/useUniversity';
import { featureAt, useFeatures, type FeatureDescriptor } from '../features';
import { useShellActions } from '../layout/shellActions';
import { useNoAiMode } from '../noAi';
import { useSlot } from '../registry';
import { useStudyView } from '../studyView';
import { isNavActive, navBadgeLabels, navGroups, navItems, vessaNavItem } from './navModel';
import { NavGroup, NavRow, RailText, RailTooltip, rowClass } from './NavRow';
import { ProductMenu } from './ProductMenu';
import { useSidebar } from './Sidebar';
import { UnitsList } from './UnitsList';
import { keyHint } from '../../platform/keys';

export const navIcons: Record<string, typeof House> = {
  today: House,
  calendar: CalendarDays,
  deadlines: TextAlignStart,
  study: GraduationCap,
  units: BookOpen,
  revise: Layers,
  brain: Brain,
  settings: Settings,
};

function NavIcon({ id }: { id: string }) {
  const icon = navIcons[id];
  return icon ? (
    <MotionIcon
      name={id as IconMotionName}
      icon={icon}
      className="size-[18px]"
      strokeWidth={1.6}
      aria-hidden="true"
    />
  ) : null;
}

/** A row whose badge comes from its feature's hook (so the hook is called by one component). */
function FeatureRow({
  feature,
  id,
  label,
  active,
}: {
  feature: FeatureDescriptor;
  id: string;
  label: string;
  active: boolean;
}) {
  const badge = feature.useBadge?.() ?? null;
  return (
    <NavRow
      id={id}
      label={label}
      path={feature.path}
      icon={<NavIcon id={id} />}
      active={active}
      badge={badge}
      badgeLabel={navBadgeLabels[id]}
    />
  );
}

function SearchButton() {
  const { open, close } = useSidebar();
  const { openSearch } = useShellActions();
  const label = 'Search units, files and notes';
  return (
    <RailTooltip tip={`${label} (${keyHint('Mod+K')})`}>
      <button
        type="button"
        aria-label={label}
        onClick={() => {
          close();
          openSearch();
        }}
        className={cn(rowClass(false), 'text-left')}
      >
        <Search className="size-[18px] shrink-0" strokeWidth={1.6} aria-hidden="true" />
        <RailText className="flex-1">Search</RailText>
        {open ? (
          <RailText className="flex-none">
            <Kbd>{keyHint('Mod+K')}</Kbd>
          </RailText>
        ) : null}
      </button>
    </RailTooltip>
  );
}

function AvatarButton() {
  const { close } = useSidebar();
  const { assistantOpen, toggleAssistant, avatarRef } = useShellActions();
  const { pathname } = useLocation();
  const Vessa = useSlot('VessaButton');
  if (!Vessa) return null;
  return (
    <Vessa
      ref={avatarRef}
      open={assistantOpen}
      onPage={pathname === vessaNavItem.path}
      onToggle={(anchor) => {
        close();
        toggleAssistant(anchor ?? avatarRef.current);
      }}
    />
  );
}

function AskButton() {
  const { close } = useSidebar();
  const { assistantOpen, toggleAssistant, askRef } = useShellActions();
  return (
    <RailTooltip tip="Ask Vessa">
      <button
        ref={askRef}
        type="button"
        aria-label="Ask Vessa"
        data-tour="nav-ask"
        aria-expanded={assistantOpen || undefined}
        aria-controls={assistantOpen ? 'agent-panel' : undefined}
        onClick={(e) => {
          close();
          toggleAssistant(e.currentTarget);
        }}
        className={cn(rowClass(false), 'text-left')}
      >
        <MotionIcon
          name="ask"
          icon={MessageCircleQuestionMark}
          className="size-[18px] shrink-0"
          strokeWidth={1.6}
          aria-hidden="true"
        />
        <RailText className="flex-1">Ask Vessa</RailText>
        <RailText className="flex-none">
          <Kbd>{keyHint('Mod+J')}</Kbd>
        </RailText>
      </button>
    </RailTooltip>
  );
}

/** The sidebar's content: product menu, search, the navigation and the units. */
export function SidebarNav({ canPin }: { canPin: boolean }) {
  const features = useFeatures();
  const { pinned, drawer } = useSidebar();
  const { pathname } = useLocation();
  const study = useStudyView();
  const noAi = useNoAiMode();
  const VessaNavIcon = useSlot('VessaNavIcon');
  const { hasAssistantPanel } = useShellActions();
  const codes = study.units.map((u) => u.code);
  const vessaFeature = featureAt(features, vessaNavItem.path);
  const showVessa = !noAi && (vessaFeature || hasAssistantPanel);
  const avatar = !noAi ? <AvatarButton /> : null;
  const besideSearch = pinned || drawer;
  return (
    <div data-slot="sidebar-nav" className="flex flex-col">
      <ProductMenu
        profileName={study.live.me?.name}
        canPin={canPin}
        showSettings={!!featureAt(features, '/settings/connections')}
      />
      <div className={cn('flex gap-1 px-2 pb-2', besideSearch ? 'flex-row items-center' : 'flex-col')}>
        {avatar}
        <div className="min-w-0 flex-1">
          <SearchButton />
        </div>
      </div>
      <nav aria-label="Main" className="flex flex-col">
        {navGroups.map((group) => {
          const rows = navItems
            .filter((item) => item.group === group.id)
            .map((item) => ({ item, feature: featureAt(features, item.path) }))
            .filter((r): r is { item: (typeof navItems)[number]; feature: FeatureDescriptor } => !!r.feature);
          if (rows.length === 0) return null;
          return (
            <NavGroup key={group.id} label={group.label}>
              {rows.map(({ item, feature }) => (
                <FeatureRow
                  key={item.id}
                  feature={feature}
                  id={item.id}
                  label={item.label}
                  active={isNavActive(pathname, item.path, codes)}
                />
              ))}
            </NavGroup>
          );
        })}
        {showVessa ? (
          <NavGroup label="Vessa">
            {vessaFeature ? (
              <NavRow
                id={vessaNavItem.id}
                label={vessaNavItem.label}
                path={vessaNavItem.path}
                icon={
                  VessaNavIcon ? (
                    <IconMotion name="vessa">
                      <VessaNavIcon className="size-[18px]" />
                    </IconMotion>
                  ) : null
                }
                active={isNavActive(pathname, vessaNavItem.path)}
              />
            ) : null}
            {hasAssistantPanel ? <AskButton /> : null}
          </NavGroup>
        ) : null}
        <UnitsList />
      </nav>
    </div>
  );
}

const independence =
  'An independent student project, not officially affiliated with or endorsed by any university.';

function AffiliationNote() {
  const university = useUniversity();
  const named = university.id !== 'other' && !!university.short;
  const visible = `Not officially affiliated with ${named ? university.short : 'any university'}`;
  return (
    <TooltipWrap tooltip={independence}>
      <p data-not-affiliated="" className="px-[11px] text-xs text-ink-3">
        <span aria-hidden="true">{visible}</span>
        <span className="sr-only">
          {named ? `For students at ${university.name}. ${independence}` : independence}
        </span>
      </p>
    </TooltipWrap>
  );
}

/** The sidebar's foot: Settings, then the affiliation note and the profile line while open. */
export function SidebarFoot() {
  const features = useFeatures();
  const { open, animate } = useSidebar();
  const { pathname } = useLocation();
  const study = useStudyView();
  const settings = featureAt(features, '/settings/connections');
  const name = study.live.me?.name;
  return (
    <div data-slot="sidebar-foot" className="flex flex-col gap-1 px-2 pt-1 pb-3">
      <div role="separator" className="mx-1 border-t border-line" />
      {settings ? (
        <NavRow
          id="settings"
          label="Settings"
          path="/settings/connections"
          icon={<NavIcon id="settings" />}
          active={isNavActive(pathname, '/settings')}
        />
      ) : null}
      <div
        className={cn(
          'flex flex-col gap-2 overflow-hidden',
          animate && 'transition-[max-height,opacity] duration-200',
          open ? 'max-h-40 opacity-100' : 'max-h-0 opacity-0',
        )}
        aria-hidden={open ? undefined : true}
      >
        <AffiliationNote />
        {name ? (
          <div className="flex items-center gap-2 px-[11px]">
            <span
              aria-hidden="true"
              className="inline-flex size-6 shrink-0 items-center justify-center rounded-full bg-hover type-label text-ink-2"
            >
              {name.charAt(0).toUpperCase()}
            </span>
            <span className="flex min-w-0 flex-col leading-tight">
              <span className="truncate text-sm text-ink">{name}</span>
              <span className="text-xs text-ink-3">Signed in to Canvas</span>
            </span>
          </div>
        ) : null}
      </div>
    </div>
  );
}
