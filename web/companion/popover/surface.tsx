import { usePopoverController } from './controller';
import { PopoverPanel, PopoverWindow } from './layouts';
import { usePopoverTalk } from './talk';

/** The popover page: docked under the notch it is the panel, otherwise the floating window. */
export function PopoverSurface() {
  const c = usePopoverController();
  const talk = usePopoverTalk(c);
  return c.docked ? <PopoverPanel c={c} talk={talk} /> : <PopoverWindow c={c} talk={talk} />;
}
