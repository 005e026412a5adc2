// Whether No-AI mode is on, as the frame's pieces read it: off while the AI policy is absent.
import { useSlot } from './registry';

const noPolicy = () => null;

export function useNoAiMode(): boolean {
  return (useSlot('useAiPolicy') ?? noPolicy)()?.noAi ?? false;
}
