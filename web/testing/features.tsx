// Renders with a registry of the given areas, as the app root does with the feature list: a test
// names the slots it needs and everything else stays absent.
import { render, renderHook, type RenderHookOptions, type RenderOptions } from '@testing-library/react';
import type { ComponentType, ReactNode } from 'react';
import type { AreaDescriptor, FeatureSlots } from '../shell/features';
import { createRegistry, RegistryContext } from '../shell/registry';

/** One area that fills the given slots, for a test. */
export const lending = (slots: FeatureSlots, extra: Partial<AreaDescriptor> = {}): AreaDescriptor => ({
  id: 'test-area',
  slots,
  ...extra,
});

/** A wrapper that hands the registry of these areas down, around an optional inner wrapper. */
export function featuresWrapper(
  areas: readonly AreaDescriptor[],
  Inner?: ComponentType<{ children: ReactNode }>,
): ComponentType<{ children: ReactNode }> {
  const registry = createRegistry(areas);
  return function WithFeatures({ children }: { children: ReactNode }) {
    return (
      <RegistryContext.Provider value={registry}>
        {Inner ? <Inner>{children}</Inner> : children}
      </RegistryContext.Provider>
    );
  };
}

export function renderWithFeatures(
  areas: readonly AreaDescriptor[],
  ui: ReactNode,
  options: Omit<RenderOptions, 'queries'> = {},
) {
  return render(ui, { ...options, wrapper: featuresWrapper(areas, options.wrapper) });
}

export function renderHookWithFeatures<R, P>(
  areas: readonly AreaDescriptor[],
  hook: (props: P) => R,
  options: RenderHookOptions<P> = {},
) {
  return renderHook(hook, { ...options, wrapper: featuresWrapper(areas, options.wrapper) });
}
