// The workspace of one class, lecture or tutorial, for the page that hosts it: files the session
// when the student saves and hands the workspace its record and the week's materials.
import { useCallback, useState } from 'react';
import { isDesktopApp } from '../bridge';
import { createSession, unitFolder, weekFolder } from '../notes/workspaces';
import { PageLink } from '../shell/PageLink';
import { paths } from '../shell/paths';
import { EmptyState } from '../ui';
import { LectureSession } from './LectureSession';
import {
  emptySession,
  sessionKey,
  teachingWeeks,
  type SessionStream,
  type StudySession,
} from './sessionRecord';
import { desktopSpeech, type SessionSpeech } from './sessionSpeech';
import { sessionStore, useSessionsState, type SessionStore } from './sessionStore';
import type { SessionWorkspaceProps } from '../shell/contracts/sessions';
import { sessionFolderOf } from './sessionParts';
import { TutorialSession } from './TutorialSession';
import { readPageText } from './classDocument';
import { useZazOptional } from '../study/data/ZazProvider';
import type { ModuleItem } from '../study/materials/materials';
import { desktopMaterials, useWeekMaterials, type MaterialsServices } from './weekMaterials';
import { aiAllowedFor } from '../assistant/policy';

/** Files the session in the notes folder; answers its folder, or null outside the desktop app or on failure. */
export async function fileSession(unit: string, stream: SessionStream, week: number): Promise<string | null> {
  if (!isDesktopApp()) return null;
  try {
    const made = await createSession(unit, stream, week);
    return (
      made.path ||
      `${unitFolder(unit)}/${stream === 'lecture' ? 'Lectures' : 'Tutorials'}/${weekFolder(week).dir}`
    );
  } catch {
    return null;
  }
}

export function SessionWorkspace({
  store = sessionStore(),
  speech = desktopSpeech,
  file = fileSession,
  materialServices = desktopMaterials,
  nav,
  stageHead,
  stage,
  ...props
}: SessionWorkspaceProps & {
  store?: SessionStore;
  speech?: SessionSpeech;
  file?: typeof fileSession;
  materialServices?: MaterialsServices;
}) {
  const [notice, setNotice] = useState<string | null>(null);
  const unit = props.unit.toUpperCase();
  const { week, stream } = props;
  const state = useSessionsState(store);
  const key = sessionKey(unit, stream, week);
  const record: StudySession = state.map[key] ?? emptySession(unit, stream, week);
  const data = useZazOptional();
  const toast = data?.toast;
  const materials = useWeekMaterials(
    unit,
    week,
    stream,
    Boolean(data?.live.canvasConfigured) && isDesktopApp(),
    materialServices,
  );
  const { download } = materials;
  const onDownload = useCallback(
    async (item: ModuleItem, into: SessionStream) => {
      try {
        const saved = await download(item, into);
        toast?.(`Saved to ${saved.path}`);
        return saved;
      } catch (e) {
        toast?.(`Download failed: ${e instanceof Error ? e.message : String(e)}`);
        return null;
      }
    },
    [download, toast],
  );

  const onPatch = useCallback(
    (fields: Partial<StudySession>) => void store.patch(unit, stream, week, fields),
    [store, unit, stream, week],
  );

  const ensureFolder = useCallback(
    async (fields: Partial<StudySession>) => {
      const current = store.get(unit, stream, week);
      let made: string | null = null;
      try {
        made = await file(unit, stream, week);
        setNotice(null);
      } catch (e) {
        // The typing stays in the app; a session never filed stays "Not filed yet".
        setNotice(`Session folder not created: ${e instanceof Error ? e.message : String(e)}`);
      }
      const folder = made ?? current?.sessionPath ?? null;
      store.patch(unit, stream, week, { ...fields, sessionPath: folder });
      await store.flush();
      return folder;
    },
    [store, unit, stream, week, file],
  );
  const onSave = useCallback(
    async (fields: Partial<StudySession>) => void (await ensureFolder(fields)),
    [ensureFolder],
  );

  if (!/^[A-Z0-9]{2,}$/.test(unit) || !teachingWeeks.includes(week)) {
    return (
      <EmptyState
        title="That is not a class Lumora knows"
        body={
          <PageLink to={paths.unitWeeks(unit)} plain>
            Back to the unit&apos;s weeks
          </PageLink>
        }
      />
    );
  }

  const filing = {
    storageFull: state.storageFull,
    unwritten: state.unwritten[key] ?? [],
    folder: sessionFolderOf(unit, week, stream, record),
    filed: !!record.sessionPath,
    notice,
  };
  const host = {
    nav,
    stageHead,
    deck: materials.deck,
    items: materials.items,
    materials: materials.phase,
    onDownload,
    readPage: (f: { name: string; path: string }, page: number) => readPageText(f, page),
  };
  return stream === 'lecture' ? (
    <LectureSession
      key={key}
      unit={unit}
      week={week}
      record={record}
      filing={filing}
      canGenerate={aiAllowedFor(unit)}
      modulesUrl={materials.modulesUrl}
      {...host}
      speech={speech}
      onPatch={onPatch}
      onSave={onSave}
      ensureFolder={ensureFolder}
      stage={stage}
    />
  ) : (
    <TutorialSession
      key={key}
      unit={unit}
      week={week}
      record={record}
      filing={filing}
      onPatch={onPatch}
      onSave={onSave}
      {...host}
    />
  );
}
