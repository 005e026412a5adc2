export { WelcomeTour } from './WelcomeTour';
export { TourDemo, ThinkingDots, useDemoClock } from './TourDemo';
export * from './tourStore';
export * from './tourLayout';
export * from './tourSteps';
