// The feature registry: every area of the main window is one descriptor. Its pages feed the
// router, the sidebar badges, the tab titles, the search palette and the Today page; its slots
// are what it lends the frame and other areas. The registry is built from the list once and
// handed down the tree, so nothing reads a slot before the list exists.
import { createElement, lazy, Suspense, useState, type ComponentType, type ReactNode } from 'react';
import type { AiUseSlots } from './contracts/aiUse';
import type { AppearanceSlots } from './contracts/appearance';
import type { AssistantSlots } from './contracts/assistant';
import type { CardsSlots } from './contracts/cards';
import type { DocumentSlots, DocumentTextSlots } from './contracts/documents';
import type { ExamSlots } from './contracts/exams';
import type { HelpSlots } from './contracts/help';
import type { NoteImportSlots } from './contracts/noteImport';
import type { NotesSlots } from './contracts/notes';
import type { OnboardingSlots } from './contracts/onboarding';
import type { PageSlots } from './contracts/pages';
import type { RemindersSlots } from './contracts/reminders';
import type { RevisionSlots } from './contracts/revision';
import type { RubricSlots } from './contracts/rubrics';
import type { SessionsSlots } from './contracts/sessions';
import type { SettingsSections, SettingsSlots } from './contracts/settings';
import type { StudyDataSlots } from './contracts/studyData';
import type { VoiceSlots } from './contracts/voice';
import type { WorkspaceSlots } from './contracts/workspaces';
import { ErrorBoundary } from './ErrorBoundary';

import { isPage } from './registry';

export { isPage, useFeatures } from './registry';

export type FeatureGroup = 'plan' | 'study' | 'account';

export interface FeatureRoute {
  path: string;
  element: ReactNode;
}

export interface Glance {
  order: number;
  label: string;
  value: ReactNode;
  sub?: ReactNode;
  to?: string;
}

export interface TodoItem {
  order: number;
  [key: string]: unknown;
}

/** Every single-valued slot by name: at most one area fills each. */
export type FeatureSlots = AiUseSlots &
  AppearanceSlots &
  AssistantSlots &
  CardsSlots &
  DocumentSlots &
  DocumentTextSlots &
  ExamSlots &
  HelpSlots &
  NoteImportSlots &
  NotesSlots &
  OnboardingSlots &
  PageSlots &
  RemindersSlots &
  RevisionSlots &
  RubricSlots &
  SessionsSlots &
  SettingsSlots &
  StudyDataSlots &
  VoiceSlots &
  WorkspaceSlots;

export type SlotName = keyof FeatureSlots;
export type SectionName = keyof SettingsSections;

/** What an area lends; an area with pages is a `FeatureDescriptor`, one without is just this. */
export interface AreaDescriptor {
  id: string;
  /** Wraps the whole app, nested in the order of the feature list (the first outermost). */
  Provider?: ComponentType<{ children: ReactNode }>;
  /** Components without output, rendered once inside every provider. */
  background?: readonly ComponentType[];
  /** Components without output, rendered with the frame (not on full-screen pages). */
  frameBackground?: readonly ComponentType[];
  /** Called once when the app starts, before the first render, in the order of the list. */
  start?: (slots: Readonly<FeatureSlots>) => void;
  settingsSections?: SettingsSections;
  slots?: FeatureSlots;
}

export interface FeatureDescriptor extends AreaDescriptor {
  label: string;
  icon?: ComponentType<{ className?: string }>;
  group: FeatureGroup;
  order: number;
  path: string;
  routes: readonly FeatureRoute[];
  hidden?: boolean;
  fullscreen?: boolean;
  activeFor?: readonly string[];
  useBadge?: () => number | null;
  useGlance?: () => readonly Glance[];
  useTodos?: () => readonly TodoItem[];
  todayCard?: { order: number; Component: ComponentType };
  TodayHero?: ComponentType;
}

type AnyComponent = ComponentType<Record<string, unknown>>;

/** The component inside an error boundary with the label, all properties passed through. */
export function guardComponent<P extends object>(
  Component: ComponentType<P>,
  label: string,
): ComponentType<P> {
  function Guarded(props: P) {
    return (
      <ErrorBoundary label={label}>
        <Component {...props} />
      </ErrorBoundary>
    );
  }
  Guarded.displayName = `Guarded(${Component.displayName || Component.name || label})`;
  return Guarded;
}

const pageLoads: (() => Promise<unknown>)[] = [];

/**
 * A page whose code loads the first time it is shown, so the first screen waits only for its own
 * page; the frame stays drawn meanwhile.
 */
export function lazyPage<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  let pending: Promise<ComponentType<P>> | undefined;
  let loaded: ComponentType<P> | undefined;
  // A load that failed is tried again the next time, so a warm-up that failed costs nothing.
  const once = () =>
    (pending ??= load().then(
      (component) => (loaded = component),
      (e: unknown) => {
        pending = undefined;
        throw e;
      },
    ));
  pageLoads.push(once);
  const Lazy = lazy(async () => ({ default: await once() }));
  // Code already loaded draws at once: suspending on it would show the fallback and hold the page
  // back for the reveal delay. Each mount keeps the way it started, so it is never drawn anew.
  function Page(props: P) {
    const [ready] = useState(() => loaded);
    return ready ? createElement(ready, props) : <Lazy {...props} />;
  }
  return Page;
}

/**
 * Loads the code of every lazy page and part not loaded yet, one after another, so a page opened
 * later draws without waiting for it. Called once the first screen is up.
 */
export async function warmPages(): Promise<void> {
  for (const load of pageLoads.slice()) await load().catch(() => undefined);
}

/**
 * A part of a page whose code loads the first time it is shown; until then it draws nothing, and
 * the rest of the page stays as it is.
 */
export function lazyPart<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  const Part = lazyPage(load);
  function LazyPart(props: P) {
    return (
      <Suspense fallback={null}>
        <Part {...props} />
      </Suspense>
    );
  }
  return LazyPart;
}

/** Copies of the descriptors whose pages, hero and card each sit in a boundary of their own. */
export function wrapFeatureRoutes<A extends AreaDescriptor>(areas: readonly A[]): A[] {
  return areas.map((a) => (isPage(a) ? wrapPage(a) : a));
}

function wrapPage<F extends FeatureDescriptor>(f: F): F {
  return {
    ...f,
    routes: f.routes.map((r) => ({
      path: r.path,
      element: (
        <ErrorBoundary key={`page:${f.id}:${r.path}`} label={f.label}>
          <Suspense fallback={<div data-slot="page-loading" aria-busy="true" />}>{r.element}</Suspense>
        </ErrorBoundary>
      ),
    })),
    ...(f.TodayHero ? { TodayHero: guardComponent(f.TodayHero as AnyComponent, f.label) } : {}),
    ...(f.todayCard
      ? {
          todayCard: {
            order: f.todayCard.order,
            Component: guardComponent(f.todayCard.Component as AnyComponent, f.label),
          },
        }
      : {}),
  };
}

/** The registered feature whose canonical path is the given one. */
export function featureAt(
  features: readonly FeatureDescriptor[],
  path: string,
): FeatureDescriptor | undefined {
  return features.find((f) => f.path === path);
}
