import type { WalkthroughFlow } from '../timeline';
import { canvasToken } from './canvasToken';

/** The films by id; the player resolves an unknown id to the token film. */
export const walkthroughFlows: Readonly<Record<string, WalkthroughFlow>> = {
  'canvas-token': canvasToken,
};
