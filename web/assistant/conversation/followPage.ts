// The chat's scope follows the page the student is on, except on the Vessa page and inside one
// of Vessa's projects.
import { useEffect, useState } from 'react';
import { useLocation } from 'react-router';
import { useSlot } from '../../shell/registry';
import { useZaz } from '../../study/data/ZazProvider';
import { useAssistant } from '../controller';
import { assessmentOfPath, scopeOfPath, type ScopeWorkspace } from './scope';

export function useFollowPage(): void {
  const api = useAssistant();
  const { pathname, search } = useLocation();
  const assessments = useZaz((z) => z.assessments);
  const listWorkspaces = useSlot('listWorkspaces');
  const unit = assessmentOfPath(pathname, search, assessments);
  const [loaded, setLoaded] = useState<{ unit: string; list: readonly ScopeWorkspace[] } | null>(null);
  const following = pathname !== '/vessa' && !(api.scope.kind === 'project' && api.scope.vessa);

  useEffect(() => {
    if (!unit || !following) return;
    let live = true;
    const load = listWorkspaces ? listWorkspaces(unit) : Promise.resolve([]);
    load.then(
      (list) => live && setLoaded({ unit, list }),
      () => live && setLoaded({ unit, list: [] }),
    );
    return () => {
      live = false;
    };
  }, [unit, following, listWorkspaces]);

  const ready = !unit || loaded?.unit === unit;
  const follow = api.followScope;
  const scope =
    following && ready ? scopeOfPath(pathname, search, assessments, unit ? (loaded?.list ?? []) : []) : null;
  const key = scope ? JSON.stringify(scope) : null;
  useEffect(() => {
    if (key) follow(JSON.parse(key));
  }, [key, follow]);
}
