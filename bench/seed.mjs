// A student who has used the app before: the welcome tour was seen, so its overlay is not open
// over the page being measured.
export const seenTour = `
  localStorage.setItem('lumora-tour', JSON.stringify({ version: 1, how: 'skipped', at: new Date().toISOString() }));
`;

// The data the page benchmarks start from: one unit with a lecture and a tutorial this week, so
// the timetable counts as connected, the connections diagram has a path that flows and the
// pages draw something. A script that fills the page's local storage.
export const weekStorage = `
  ${seenTour}
  const day = (offset, h) => {
    const d = new Date();
    d.setHours(h, 0, 0, 0);
    d.setDate(d.getDate() - ((d.getDay() + 6) % 7) + offset);
    return d.toISOString();
  };
  localStorage.setItem('lumora-timetable', JSON.stringify({
    events: [
      { uid: 'l1', start: day(0, 9), end: day(0, 11), title: 'Lecture', unit: 'COMP1000', where: 'Quenby Hall' },
      { uid: 't1', start: day(2, 14), end: day(2, 15), title: 'Tutorial', unit: 'COMP1000', where: 'Online' },
    ],
    source: { kind: 'file', label: 'week.ics', importedAt: new Date().toISOString() },
  }));
`;

/** The same data put in by a driver script, which reloads the page to start from it. */
export const weekSeed = `
  ${weekStorage}
  location.reload();
  return true;
`;

// Every page a student can open from the frame, in one unit of the seed.
export const everyPage = [
  '/today',
  '/calendar',
  '/deadlines',
  '/revise',
  '/brain',
  '/study',
  '/study/COMP1000',
  '/vessa',
  '/units',
  '/units/COMP1000',
  '/units/COMP1000/weeks',
  '/units/COMP1000/weeks/1',
  '/units/COMP1000/assessments',
  '/units/COMP1000/files',
  '/units/COMP1000/notes',
  ...['connections', 'general', 'vessa', 'ai', 'memory', 'privacy', 'help'].map((s) => `/settings/${s}`),
];

// One assessment in COMP1000, the unit the notes benchmarks' folder holds, then Today.
export const unitSeed = `
  ${seenTour}
  const day = new Date(); day.setHours(17, 0, 0, 0);
  localStorage.setItem('lumora-manual', JSON.stringify([
    { id: 'm1', unit: 'COMP1000', name: 'Essay', weight: 40, due: day.toISOString(), kind: 'assignment' },
  ]));
  location.hash = '#/today';
  location.reload();
  return true;
`;
