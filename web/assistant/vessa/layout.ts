// The Vessa page's layout rules: the rail's width, the panel's room and which panel view shows.
import type { PanelView } from '../panel/SidePanel';

export const railOpenWidth = 260;
export const railClosedWidth = 56;
/** Below this page width the rail and the panel do not both stay open. */
export const narrowPageWidth = 1180;
/** What the conversation keeps between the rail and the panel. */
const conversationRoom = 380;

export const railWidth = (open: boolean) => (open ? railOpenWidth : railClosedWidth);

export const isNarrowPage = (pageWidth: number) => pageWidth < narrowPageWidth;

/** The widest the panel may be beside the rail. */
export function panelMaxWidth(pageWidth: number, railOpen: boolean): number {
  return Math.max(340, pageWidth - railWidth(railOpen) - conversationRoom);
}

/** The panel's width: the student's, held to the room there is. */
export function panelWidthFor(stored: number, pageWidth: number, railOpen: boolean): number {
  return Math.max(340, Math.min(stored, panelMaxWidth(pageWidth, railOpen)));
}

/** Whether the rail stays open once the panel opens. */
export const railAfterPanelOpens = (railOpen: boolean, pageWidth: number) =>
  railOpen && !isNarrowPage(pageWidth);

/** Whether the panel stays open once the rail opens. */
export const panelAfterRailOpens = (panelOpen: boolean, pageWidth: number) =>
  panelOpen && !isNarrowPage(pageWidth);

/** The view after another chat starts: the project overview on a wide page in a project, else none. */
export function viewAfterNewChat(
  view: PanelView | null,
  inProject: boolean,
  pageWidth: number,
): PanelView | null {
  if (view && view.kind !== 'artifact' && view.kind !== 'doc') return view;
  return inProject && !isNarrowPage(pageWidth) ? { kind: 'project' } : null;
}

/** The view after leaving the project: the project's own views close. */
export function viewAfterLeavingProject(view: PanelView | null): PanelView | null {
  return view && (view.kind === 'project' || view.kind === 'file') ? null : view;
}

/** The view the panel draws, or null when what it shows is not there any more. */
export function shownView(
  view: PanelView | null,
  has: { artifact: (id: string) => boolean; doc: boolean; project: boolean },
): PanelView | null {
  if (!view) return null;
  if (view.kind === 'artifact') return has.artifact(view.id) ? view : null;
  if (view.kind === 'doc') return has.doc ? view : null;
  if (view.kind === 'project' || view.kind === 'file') return has.project ? view : null;
  return view;
}
