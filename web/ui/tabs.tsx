import { createContext, useContext, type ComponentProps } from 'react';
import { Tabs as TabsPrimitive } from '@base-ui/react/tabs';
import { cn } from './cn';

type ListVariant = 'line' | 'pills';
type WithClass<P> = Omit<P, 'className'> & { className?: string };

const ListVariantContext = createContext<ListVariant>('line');
const OrientationContext = createContext<'horizontal' | 'vertical'>('horizontal');

export function Tabs({
  orientation = 'horizontal',
  className,
  ...props
}: WithClass<ComponentProps<typeof TabsPrimitive.Root>>) {
  return (
    <OrientationContext.Provider value={orientation}>
      <TabsPrimitive.Root
        data-slot="tabs"
        data-orientation={orientation}
        orientation={orientation}
        className={cn('flex gap-4', orientation === 'horizontal' ? 'flex-col' : 'flex-row', className)}
        {...props}
      />
    </OrientationContext.Provider>
  );
}

export function TabsList({
  variant = 'line',
  className,
  ...props
}: WithClass<ComponentProps<typeof TabsPrimitive.List>> & { variant?: ListVariant | 'default' }) {
  const v: ListVariant = variant === 'pills' ? 'pills' : 'line';
  const vertical = useContext(OrientationContext) === 'vertical';
  return (
    <ListVariantContext.Provider value={v}>
      <TabsPrimitive.List
        data-slot="tabs-list"
        data-variant={v}
        className={cn(
          'relative flex',
          v === 'line' && (vertical ? 'flex-col gap-1 border-r border-line' : 'items-stretch gap-6'),
          v === 'pills' && 'h-8 items-stretch gap-0.5 rounded-full bg-hover p-[3px]',
          className,
        )}
        {...props}
      />
    </ListVariantContext.Provider>
  );
}

export function TabsTrigger({ className, ...props }: WithClass<ComponentProps<typeof TabsPrimitive.Tab>>) {
  const variant = useContext(ListVariantContext);
  const vertical = useContext(OrientationContext) === 'vertical';
  return (
    <TabsPrimitive.Tab
      data-slot="tabs-trigger"
      className={cn(
        'relative inline-flex items-center justify-center gap-1.5 type-control whitespace-nowrap text-ink-2 transition-colors hover:text-ink data-disabled:pointer-events-none data-disabled:opacity-40',
        variant === 'line' && [
          'h-10 p-0 data-active:text-ink',
          "after:absolute after:bg-action after:opacity-0 after:content-[''] data-active:after:opacity-100",
          vertical
            ? 'justify-start pe-4 after:inset-y-0 after:-right-px after:w-0.5'
            : 'after:inset-x-0 after:bottom-0 after:h-0.5',
        ],
        variant === 'pills' &&
          'h-full min-w-8 rounded-full px-3 data-active:bg-surface data-active:text-ink data-active:shadow-thumb',
        className,
      )}
      {...props}
    />
  );
}

export function TabsContent({ className, ...props }: WithClass<ComponentProps<typeof TabsPrimitive.Panel>>) {
  return (
    <TabsPrimitive.Panel data-slot="tabs-content" className={cn('outline-none', className)} {...props} />
  );
}
