/// <reference types="node" />
// The fixture semester for tests: the learning platform answers from its file, a real temporary
// notes folder holding its notes, and the study data the pages read, built by the real sync.
// Never imported by the app.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import platform from '../../study/testing/fixtures/platform-s1-2026.json';
import notesFolder from '../../study/testing/fixtures/notes-s1-2026.json';
import { installFakeCanvas, ok, type CanvasCall, type FakeCanvas } from '../../platform/testing/fakeCanvas';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { canvasGetAll } from '../../platform/canvasClient';
import { canvasPage } from '../../platform/canvasReads';
import { canvasCourseId, canvasSync, clearCanvasCache } from '../../platform/canvasSync';
import { connectMaterials, desktopMaterialsClient } from '../../study/materials/materials';
import { platformAssessment } from '../../study/assessments/assessments';
import { platformUnit } from '../../study/data/studyMerge';
import type { ZazValue } from '../../study/data/ZazProvider';

export const fixtureNow = new Date(platform.now);

const answers = platform.canvas as Record<string, unknown>;

/** The platform's answer to one request of the fixture, as the back end gives it. */
export function fixtureAnswer(call: CanvasCall) {
  const path = call.path.replace(/^\/api\/v1\//, '');
  const context = call.query.find(([k]) => k === 'context_codes[]')?.[1];
  const body = answers[context ? `${path} ${context}` : path];
  if (body === undefined)
    return {
      status: 404,
      body: { errors: [{ message: 'The specified resource does not exist.' }] },
      link: null,
    };
  if (body && typeof body === 'object' && '__status' in body)
    return { status: (body as { __status: number }).__status, body: {}, link: null };
  return ok(body);
}

export interface Semester {
  canvas: FakeCanvas;
  vault: TestVault;
  data: ZazValue;
  toasts: string[];
  cleanup(): void;
}

/** Everything a unit page needs over the fixture semester; `notes: false` leaves no notes folder. */
export async function openSemester({
  notes = true,
  configured = true,
}: { notes?: boolean; configured?: boolean } = {}): Promise<Semester> {
  const vault = openTestVault();
  if (notes) for (const [rel, text] of Object.entries(notesFolder.files)) vault.put(rel, text);
  else vault.settings.set('vaultPath', join(vault.base, 'nowhere'));
  const canvas = installFakeCanvas().route(/^\/api\/v1\//, fixtureAnswer);
  canvas.bridge.handle('canvas_download', (args) => {
    const { fileId, destDir } = args as { fileId: number; destDir: string };
    const record = answers[`files/${fileId}`] as { display_name: string; 'content-type': string };
    mkdirSync(destDir, { recursive: true });
    const path = join(destDir, record.display_name);
    writeFileSync(path, `file ${fileId}`);
    return { path, bytes: `file ${fileId}`.length, content_type: record['content-type'] };
  });
  clearCanvasCache();
  connectMaterials(desktopMaterialsClient({ canvasCourseId, canvasGetAll, canvasPage }));
  const snapshot = await canvasSync({ force: true });
  const toasts: string[] = [];
  const data = {
    today: fixtureNow,
    units: snapshot.units.map(platformUnit),
    assessments: snapshot.assessments.map(platformAssessment),
    live: { state: 'live', canvasConfigured: configured, desktop: true },
    unitTone: {},
    toast: (text: string) => toasts.push(text),
  } as unknown as ZazValue;
  return {
    canvas,
    vault,
    data,
    toasts,
    cleanup() {
      connectMaterials(null);
      clearCanvasCache();
      vault.cleanup();
    },
  };
}
