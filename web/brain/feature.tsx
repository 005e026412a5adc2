import { Brain } from 'lucide-react';
import { useEffect, useState } from 'react';
import { lazyPage, type FeatureDescriptor, type Glance } from '../shell/features';
import { paths } from '../shell/paths';
import { notesSummary } from '../notes';

const BrainPage = lazyPage(() => import('./BrainPage').then((m) => m.BrainPage));

function useNotesGlance(): readonly Glance[] {
  const [summary, setSummary] = useState<{ name: string; notes: number } | null>(null);
  useEffect(() => {
    let live = true;
    notesSummary().then(
      (s) => live && setSummary(s),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  if (!summary) return [];
  return [{ order: 2, label: 'Notes', value: String(summary.notes), sub: summary.name, to: paths.brain() }];
}

/** Brain: the notes library and the note reader. */
export const brainFeature: FeatureDescriptor = {
  id: 'brain',
  label: 'Brain',
  icon: Brain,
  group: 'study',
  order: 2,
  path: paths.brain(),
  routes: [{ path: '/brain', element: <BrainPage /> }],
  useGlance: useNotesGlance,
};
