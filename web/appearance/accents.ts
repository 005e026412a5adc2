// The accent rules live with the design system, where the companion surfaces reach them too.
export * from '../ui/accents';
