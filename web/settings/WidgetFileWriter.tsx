import { useEffect, useRef, useState } from 'react';
import { isDesktopApp } from '../bridge';
import { termPhase } from '../study/terms/terms';
import { useSettingsStudyView, type StudyView } from './studyView';
import { isOnValueAlt, readSettings } from './settings';
import {
  buildWidgetSnapshot,
  disabledWidgetSnapshot,
  macWidgetsEvent,
  widgetSnapshotKey,
  writeWidgetFile,
  type WidgetSnapshot,
} from './widget';

export const widgetWriteDelayMs = 1500;

/**
 * The record the file should hold now, or nothing when it should be left alone. Once a full
 * record was written, losing every unit (the learning platform disconnected) empties its lists
 * rather than leaving last semester's classes and deadlines on the desktop.
 */
export function wantedWidgetSnapshot(
  on: boolean,
  view: StudyView | null,
  written: WidgetSnapshot | null,
  now: Date = new Date(),
): WidgetSnapshot | null {
  if (!on) return disabledWidgetSnapshot(now);
  const hasUnits = !!view && view.units.length > 0;
  if (!hasUnits && !written?.enabled) return null;
  const today = view?.today ?? now;
  return buildWidgetSnapshot(
    now,
    hasUnits ? view.timetable?.events : [],
    hasUnits ? view.assessments : [],
    view?.unitTone ?? (() => null),
    view?.cardsDue ?? 0,
    termPhase(today).label,
  );
}

/** Keeps `widgets/widget.json` current while the main window runs; draws nothing. */
export function WidgetFileWriter() {
  const view = useSettingsStudyView();
  useWidgetFileWriter(view);
  return null;
}

export function useWidgetFileWriter(
  view: StudyView | null,
  write: (snapshot: WidgetSnapshot) => Promise<void> = writeWidgetFile,
): void {
  const desktop = isDesktopApp();
  const [on, setOn] = useState<boolean | null>(null);
  const written = useRef<WidgetSnapshot | null>(null);
  const writtenKey = useRef<string | null>(null);

  useEffect(() => {
    if (!desktop) return;
    let live = true;
    const read = () =>
      readSettings().then(
        (s) => live && setOn(isOnValueAlt(s.macWidgets)),
        () => live && setOn(true),
      );
    void read();
    window.addEventListener(macWidgetsEvent, read);
    return () => {
      live = false;
      window.removeEventListener(macWidgetsEvent, read);
    };
  }, [desktop]);

  const wanted = desktop && on !== null ? wantedWidgetSnapshot(on, view, written.current) : null;
  const wantedKey = wanted ? widgetSnapshotKey(wanted) : null;
  const latest = useRef(wanted);
  latest.current = wanted;

  useEffect(() => {
    if (!wantedKey || wantedKey === writtenKey.current) return;
    const timer = window.setTimeout(() => {
      const record = latest.current;
      if (!record) return;
      write(record).then(
        () => {
          written.current = record;
          writtenKey.current = widgetSnapshotKey(record);
        },
        // The widget keeps the last good file; the next change tries again.
        () => {},
      );
    }, widgetWriteDelayMs);
    return () => window.clearTimeout(timer);
  }, [wantedKey, write]);
}
