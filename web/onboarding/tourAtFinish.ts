// The welcome tour as setup's last step offers it: whether the student has never seen it, and
// starting it when they press "Open Today". Tests replace these.
import { readTourSeen, tourStore } from './tour/tourStore';

export interface TourAtFinish {
  neverSeen: () => boolean;
  start: (reason: 'setup') => void;
}

export const tourAtFinish: TourAtFinish = {
  neverSeen: () => readTourSeen() === null,
  // Started before the move, so Today opens with it.
  start: (reason) => tourStore.start(reason),
};
