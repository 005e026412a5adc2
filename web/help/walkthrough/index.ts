export {
  WalkthroughPlayer,
  fallbackFlow,
  type WalkthroughController,
  type WalkthroughOptions,
} from './player';
export { Walkthrough, type WalkthroughProps } from './Walkthrough';
export { WalkthroughSteps, type WalkthroughStepsProps } from './WalkthroughSteps';
export { mountWalkthroughs } from './mount';
export {
  walkthroughContext,
  defaultUnits,
  defaultTerm,
  expiryText,
  type WalkthroughContext,
} from './context';
export { walkthroughFlows } from './flows';
export type { WalkthroughFlow } from './timeline';
export { useAiAvailable, aiAvailable, type AiRoute } from './useAiAvailable';
