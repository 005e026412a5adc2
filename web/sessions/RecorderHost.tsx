// Without output, once in the main window: lends the recorder the study data, answers the back
// end's quit handshake once the note is filed, and sweeps old recording audio once per launch.
import { useEffect, useRef } from 'react';
import { isDesktopApp, listen } from '../bridge/ipc';
import { aiRuleOf } from '../assistant/policy';
import { useSlot } from '../shell/registry';
import { useZazOptional } from '../study/data/ZazProvider';
import { recorderStore, type Recorder } from './recorder';
import { readRecordingAudioDays, recordingQuitDone, recordingQuitEvent, recordingSweep } from './recordings';

let sweptThisLaunch = false;

/** Runs the retention sweep the first time it is called in this window. */
export async function sweepOncePerLaunch(): Promise<void> {
  if (sweptThisLaunch || !isDesktopApp()) return;
  sweptThisLaunch = true;
  try {
    await recordingSweep(await readRecordingAudioDays());
  } catch {
    // an old recording stays until the next launch
  }
}

export function RecorderHost({ recorder = recorderStore }: { recorder?: Recorder }) {
  const data = useZazOptional();
  const classItemsOn = useSlot('classItemsOn');
  const latest = useRef({ data, classItemsOn });
  latest.current = { data, classItemsOn };

  useEffect(
    () =>
      recorder.attach({
        classItems: (day) => {
          const { data: d, classItemsOn: items } = latest.current;
          return items ? items(day, {}, d?.timetable?.events ?? null) : [];
        },
        units: () => latest.current.data?.units.map((u) => u.code) ?? [],
        aiLive: () => Boolean(latest.current.data?.live.ai) && isDesktopApp(),
        rules: () =>
          (latest.current.data?.assessments ?? []).flatMap((a) => {
            const rule = aiRuleOf(a);
            return rule === 'not-allowed' || rule === 'limited'
              ? [{ unit: a.unit, name: a.name, ai: rule }]
              : [];
          }),
        toast: (text) => latest.current.data?.toast(text),
      }),
    [recorder],
  );

  useEffect(() => {
    if (!isDesktopApp()) return;
    let gone = false;
    let stop: (() => void) | null = null;
    listen(recordingQuitEvent, () => {
      void recorder
        .stopForExit()
        .catch(() => {})
        .then(() => recordingQuitDone());
    })
      .then((unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      })
      .catch(() => {});
    void sweepOncePerLaunch();
    return () => {
      gone = true;
      stop?.();
    };
  }, [recorder]);

  return null;
}
