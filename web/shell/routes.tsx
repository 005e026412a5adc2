import type { ReactNode } from 'react';
import { Navigate, Route, Routes, useLocation } from 'react-router';
import type { FeatureDescriptor } from './features';
import { AppProviders } from './layout/AppProviders';
import { isStartFragment, legacyRedirect, paths } from './paths';
import { useSlots } from './registry';
import { currentClassOf, useStudyView } from './studyView';

/** Where the current location should be instead, or null when it is current. */
function useLegacyTarget(): { here: string; target: string | null } {
  const { pathname, search } = useLocation();
  const { timetable } = useStudyView();
  const rules = useSlots();
  const here = pathname + search;
  // The class on now only matters for the old lecture paths.
  const currentClass = pathname.startsWith('/lecture')
    ? currentClassOf(new Date(), timetable?.events, rules)
    : null;
  return { here, target: legacyRedirect(here, { currentClass }) };
}

/**
 * Old paths that fall under a live route (a settings section that no longer exists, the study
 * page with its old query) are moved too, with their query, before the page renders.
 */
function LegacyGate({ children }: { children: ReactNode }) {
  const { here, target } = useLegacyTarget();
  if (target !== null && target !== here) return <Navigate to={target} replace />;
  return <>{children}</>;
}

/** The element of unknown paths: the current place of an old path, else Today. */
export function FallbackRedirect() {
  const { here, target } = useLegacyTarget();
  const to = target ?? '/today';
  // Nothing is registered at the target either: stay rather than redirect in a circle.
  if (to === here) return null;
  return <Navigate to={to} replace />;
}

const routesOf = (features: readonly FeatureDescriptor[]) =>
  features.flatMap((f) =>
    f.routes.map((r) => (
      <Route key={`${f.id}:${r.path}`} path={r.path} element={<LegacyGate>{r.element}</LegacyGate>} />
    )),
  );

/**
 * Sends the start page to Today before the first render, where its fallback route would send it
 * after, so the first screen is drawn once.
 */
export function startOnToday(win: Window = window): void {
  const { pathname, search, hash } = win.location;
  if (isStartFragment(hash))
    win.history.replaceState(win.history.state, '', `${pathname}${search}#${paths.today()}`);
}

/** The route switch: fullscreen pages alone, every other page inside the app shell. */
export function AppRoutes({ features }: { features: readonly FeatureDescriptor[] }) {
  return (
    <Routes>
      {routesOf(features.filter((f) => f.fullscreen))}
      <Route element={<AppProviders />}>
        {routesOf(features.filter((f) => !f.fullscreen))}
        <Route path="*" element={<FallbackRedirect />} />
      </Route>
    </Routes>
  );
}
