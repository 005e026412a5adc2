// The welcome tour as setup's last step offers it: whether the student has never seen it, and
// starting it when they press "Open Today". Filled by the tour; until then it is never offered.
export interface TourAtFinish {
  neverSeen: () => boolean;
  start: (reason: 'setup') => void;
}

export const tourAtFinish: TourAtFinish = {
  neverSeen: () => false,
  start: () => {},
};
