// What the study data takes from other areas that are mounted beside it: the notes folder's
// summary and the AI providers' default models. The app root installs the real ones; until it
// does, there is no notes folder summary and no default model.

export interface VaultSummary {
  name: string;
  notes: number;
  warning?: string;
}

export interface StudyServices {
  notesSummary(): Promise<VaultSummary | null>;
  /** The provider table's default models, or null for an unknown provider. */
  providerDefaultModels(provider: string): { quick: string; deep: string } | null;
}

const none: StudyServices = {
  notesSummary: async () => null,
  providerDefaultModels: () => null,
};

let services: StudyServices = none;

export function setStudyServices(next: Partial<StudyServices> | null): void {
  services = next ? { ...none, ...next } : none;
}

export function studyServices(): StudyServices {
  return services;
}
