import { usePopoverController } from './controller';
import { PopoverPanel, PopoverWindow } from './layouts';

/** The popover page: docked under the notch it is the panel, otherwise the floating window. */
export function PopoverSurface() {
  const c = usePopoverController();
  return c.docked ? <PopoverPanel c={c} /> : <PopoverWindow c={c} />;
}
