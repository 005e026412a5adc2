// /study and /study/<code>: opens the unit in the address, else the one whose class is on now,
// the one last studied or the one whose class comes next.
import { Navigate, useLocation, useParams } from 'react-router';
import { PageLink } from '../shell/PageLink';
import { paths } from '../shell/paths';
import { useSlots } from '../shell/registry';
import { useZaz, type ZazValue } from '../study/data/ZazProvider';
import { Button, EmptyState, Section, Skeleton } from '../ui';
import { pickStudyUnit, readLastStudied, studyAddress } from './study';
import { StudyUnitPage } from './StudyUnitPage';

export function NoUnitsYet({ data }: { data: ZazValue }) {
  if (data.live.state === 'error')
    return (
      <Section title="Your units">
        <EmptyState
          title="Canvas sync failed"
          body={data.live.error || 'Retry, or check your token in Settings.'}
          action={
            <Button variant="outline" onClick={() => void data.refresh()}>
              Retry
            </Button>
          }
        />
      </Section>
    );
  return (
    <EmptyState
      title="Connect Canvas to study your units here"
      body="Once they are in, Study opens on this week's lecture with your notes beside it."
      action={
        <span className="flex flex-wrap gap-3">
          <PageLink to={paths.settings('connections')}>Open Connections</PageLink>
          <PageLink to="/wizard?restart=1">Run the 60-second setup</PageLink>
        </span>
      }
    />
  );
}

export function StudyUnitNotFound() {
  return (
    <EmptyState
      title="Unit not found"
      body={
        <>
          <p>That unit is not in your enrolments.</p>
          <p>Units come from Canvas. If you have just enrolled, the next sync brings it in.</p>
        </>
      }
      action={<PageLink to={paths.study()}>Open Study</PageLink>}
    />
  );
}

export function StudyRoute() {
  return <StudyRouteView data={useZaz()} />;
}

export function StudyRouteView({ data }: { data: ZazValue }) {
  const { code } = useParams();
  const location = useLocation();
  const slots = useSlots();
  const units = data.units;
  const loading = data.live.state === 'syncing';
  const query = new URLSearchParams(location.search);

  if (code !== undefined) {
    const { unit } = studyAddress(code, query, new Date());
    const found = unit ? units.find((u) => u.code.toUpperCase() === unit) : undefined;
    if (found) return <StudyUnitPage key={found.code} unit={found} data={data} />;
    if (loading) return <Skeleton aria-busy="true" className="h-64" />;
    return <StudyUnitNotFound />;
  }

  if (units.length === 0)
    return loading ? <Skeleton aria-busy="true" className="h-64" /> : <NoUnitsYet data={data} />;
  const now = new Date();
  const events = data.timetable?.events ?? null;
  const codes = units.map((u) => u.code);
  const onNow =
    slots.classOnNow && slots.classItemsOn
      ? (slots.classOnNow(now, slots.classItemsOn(now, {}, events))?.unit ?? null)
      : null;
  const picked = pickStudyUnit({
    codes,
    onNow,
    last: readLastStudied(),
    now,
    events,
    nextUpByUnit: slots.nextUpByUnit,
  });
  return <Navigate to={`${paths.studyUnit(picked!)}${location.search}`} replace state={location.state} />;
}
