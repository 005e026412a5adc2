// The main window's side of the companion, rendered once beside the pages: it hands the engine
// the study data, the assistant, the recorder and the route as they change, and the surfaces'
// messages as they arrive.
import { useEffect, useState } from 'react';
import { useAssistant } from '../../assistant/controller';
import { prepareAttachment } from '../../assistant/attachments/attachments';
import { runAssistant } from '../../assistant/agent/loop';
import { captureLine } from '../../assistant/quicknotes/looseNotes';
import { isDesktopApp } from '../../bridge';
import { readSettingValue, writeSettingValue } from '../../lib/settingsFile';
import { writeNoteAtomic } from '../../notes/writes';
import { useSlot } from '../../shell/registry';
import type { RecorderView } from '../../shell/contracts/sessions';
import { useZaz } from '../../study/data/ZazProvider';
import {
  normaliseReferenceStyle,
  readReferenceDesk,
  saveReferenceDesk,
} from '../../study/materials/references';
import { normaliseVessaAccent, normaliseVessaLook } from '../../ui/accents';
import { notchStatus, onAskNextUp, onHome, onIntent, onProposalAnswer, onQuestion } from '../bridge';
import { useEvent } from '../useEvent';
import { CompanionEngine, type CompanionDeps } from './engine';

const minuteMs = 60_000;

const noRecorder = (): RecorderView | null => null;

const routeOf = () => window.location.hash.replace(/^#/, '') || '/';

function useRoute(): string {
  const [route, setRoute] = useState(routeOf);
  useEffect(() => {
    const follow = () => setRoute(routeOf());
    window.addEventListener('hashchange', follow);
    return () => window.removeEventListener('hashchange', follow);
  }, []);
  return route;
}

function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), minuteMs);
    return () => clearInterval(t);
  }, []);
  return now;
}

export const desktopDeps: CompanionDeps = {
  navigate: (to) => {
    window.location.hash = to;
  },
  writeHome: (home) => writeSettingValue('vessaHome', home),
  captureLine: async (line, unit) => {
    const { note, failure } = await captureLine(line, unit);
    return { path: note.path, title: note.title, failure };
  },
  writeNote: writeNoteAtomic,
  runQuick: async (prompt) =>
    (await runAssistant({ messages: [{ role: 'user', content: prompt }], rules: [], mode: 'quick' })).text ??
    '',
  prepareFile: (file, o) =>
    prepareAttachment(
      { name: file.name, type: '', bytes: file.bytes },
      {
        scope:
          o.scope.kind === 'none' ? null : { unit: o.scope.unit, assessmentId: o.scope.assessmentId ?? null },
        chatId: o.chatId,
        incognito: o.incognito,
        count: o.count,
      },
    ),
  readRefs: () => (isDesktopApp() ? readReferenceDesk() : []),
  saveRefs: saveReferenceDesk,
  clock: () => Date.now(),
};

export function CompanionController({ deps = desktopDeps }: { deps?: CompanionDeps }) {
  const [engine] = useState(() => new CompanionEngine(deps));
  const assistant = useAssistant();
  const now = useMinuteClock();
  const route = useRoute();
  const live = useZaz((z) => z.live);
  const units = useZaz((z) => z.units);
  const assessments = useZaz((z) => z.assessments);
  const timetable = useZaz((z) => z.timetable);
  const blockStore = useSlot('studyBlockStore');
  const useRecorderView = useSlot('useRecorderView') ?? noRecorder;
  const recorder = useRecorderView();

  useEffect(() => () => engine.dispose(), [engine]);

  // The stored study blocks are read again with every change and every minute.
  const blocks = (blockStore?.allStudyBlocks() ?? []).map((e) => ({
    ...e.block,
    unit: e.block.unit || e.unit,
  }));

  useEffect(() => {
    engine.update({
      now,
      assistant,
      name: live.me?.name ?? null,
      loading: live.state === 'syncing',
      units,
      assessments,
      events: timetable?.events ?? [],
      blocks,
      vault: !!live.vault,
      recorder,
      route,
    });
  });

  useEffect(() => {
    if (!isDesktopApp()) return;
    let on = true;
    void Promise.all([
      readSettingValue('vessaLook'),
      readSettingValue('vessaAccent'),
      readSettingValue('vessaCitation'),
    ]).then(
      ([look, accent, citation]) => {
        if (on)
          engine.settings(
            { look: normaliseVessaLook(look), accent: normaliseVessaAccent(accent) },
            normaliseReferenceStyle(citation),
          );
      },
      (e) => console.warn('The companion could not read the settings', e),
    );
    void notchStatus().then((status) => on && engine.home(status));
    return () => {
      on = false;
    };
  }, [engine]);

  useEvent(onAskNextUp, () => engine.askedAgain());
  useEvent(onQuestion, (q) => void engine.question(q));
  useEvent(onProposalAnswer, (a) => void engine.proposal(a));
  useEvent(onIntent, (i) => void engine.intent(i));
  useEvent(onHome, (status) => engine.home(status));
  return null;
}
