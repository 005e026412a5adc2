// What is connected, read at the start of each refresh.

import { invoke, isDesktopApp } from '../../bridge';
import { readStudySetting, secretExists } from './studySettings';
import type { VaultSummary } from '../../shell/contracts/notes';
import type { StudyServices } from '../../shell/contracts/studyData';

export type { StudyServices };

export interface ProviderState {
  id: string;
  hasKey: boolean;
  model: string | null;
}

export interface ProvidersStatus {
  active: string | null;
  selected: string | null;
  providers: ProviderState[];
}

export interface ConnectionStatus {
  canvas: boolean;
  anthropic: boolean;
  models: { quick: string | null; deep: string | null };
  model: string | null;
  vault: VaultSummary | null;
  providers: ProvidersStatus | null;
}

export const statusDesktopOnly = 'Status is only available in the Lumora desktop app';

const settingOrNull = (key: 'quickModel' | 'deepModel') =>
  readStudySetting(key).then(
    (v) => v ?? null,
    () => null,
  );

export async function connectionStatus(services: StudyServices = {}): Promise<ConnectionStatus> {
  if (!isDesktopApp()) throw new Error(statusDesktopOnly);
  const [canvas, providers, quick, deep, vault] = await Promise.all([
    secretExists('canvas_token'),
    invoke<ProvidersStatus>('ai_providers_status').then(
      (s) => (s && typeof s === 'object' && Array.isArray(s.providers) ? s : null),
      () => null,
    ),
    settingOrNull('quickModel'),
    settingOrNull('deepModel'),
    services.notesSummary ? services.notesSummary().catch(() => null) : null,
  ]);
  const anthropic = providers ? providers.active !== null : await secretExists('anthropic_api_key');
  let models = { quick, deep };
  const active = providers?.active;
  if (active && active !== 'anthropic') {
    const pinned = providers.providers.find((p) => p.id === active)?.model ?? null;
    const fallback = services.providerDefaultModels?.(active) ?? null;
    models = { quick: pinned ?? fallback?.quick ?? null, deep: pinned ?? fallback?.deep ?? null };
  }
  return { canvas, anthropic, models, model: models.quick, vault, providers };
}
