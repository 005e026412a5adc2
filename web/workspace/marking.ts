// The page's view of its marking job, kept in the marking store so a run goes on across tabs.
import { useSyncExternalStore } from 'react';
import { markingState, subscribeMarking } from '../assistant/marking/jobs';

export const markingKey = (workspaceDir: string) => `workspace:${workspaceDir}`;

export function useMarkingJob(key: string) {
  return useSyncExternalStore(subscribeMarking, () => markingState(key));
}
