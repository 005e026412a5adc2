import type { ReactNode } from 'react';
import { FolderOpen } from 'lucide-react';
import { ConsentDialog } from '../assistant/workspace/ConsentDialog';
import { lazyPage, type FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { checkAgainstRubric } from './checkAgainstRubric';

const WorkspaceRoute = lazyPage(() => import('./WorkspacePage').then((m) => m.WorkspaceRoute));

/** The assignment workspace page, reached from a deadline or a unit's assessments. */
export const workspaceFeature: FeatureDescriptor = {
  id: 'workspace',
  label: 'Assignment workspace',
  icon: FolderOpen,
  group: 'plan',
  order: 90,
  path: paths.units(),
  hidden: true,
  routes: [{ path: '/units/:code/assessments/:workspace', element: (<WorkspaceRoute />) as ReactNode }],
  background: [ConsentDialog],
  slots: {
    checkAgainstRubric: (target) => void checkAgainstRubric(target).catch(() => undefined),
  },
};
