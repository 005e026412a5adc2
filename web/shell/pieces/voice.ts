// Seam for the read-aloud voice: the background check that fetches the voice pack.
export interface VoicePieces {
  ensureVoice?: (force?: boolean) => Promise<unknown>;
}

export const voice: VoicePieces = {};
