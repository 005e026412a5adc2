// The chat controller's place in the tree: made once inside the study data, read with
// `useAssistant`. The state lives in the controller's store; this only wires it to React.
import { createContext, useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import { useSlot } from '../../shell/registry';
import { useZaz } from '../../study/data/ZazProvider';
import { createChatController, type ChatController, type ControllerDeps } from './controller';
import type { AssistantApi } from './types';
import type { PlannedBlock } from '../../shell/contracts/calendar';

const AssistantContext = createContext<ChatController | null>(null);

export const outsideProviderText = 'useAssistant must be used inside AssistantProvider';

export function AssistantProvider({
  children,
  deps,
}: {
  children?: ReactNode;
  deps?: Partial<ControllerDeps>;
}) {
  const store = useSlot('studyBlockStore');
  // A block the student accepted in the chat is an ordinary study block of its unit.
  const saveStudyBlock = store?.saveStudyBlock
    ? (unit: string, block: PlannedBlock) =>
        store.saveStudyBlock?.(unit, { ...block, source: 'week' }) != null
    : null;
  const [controller] = useState(() =>
    createChatController({ ...deps, accept: { saveStudyBlock, ...deps?.accept } }),
  );
  const live = useZaz((z) => z.live.ai);
  const models = useZaz((z) => z.live.models);
  const units = useZaz((z) => z.units);
  const assessments = useZaz((z) => z.assessments);
  const vault = useZaz((z) => z.live.vault);
  useEffect(() => {
    controller.setStudy({ live, models, units, assessments });
  }, [controller, live, models, units, assessments]);
  // The lists load at first and again whenever the notes folder appears or changes.
  useEffect(() => {
    void controller.start();
  }, [controller, vault]);
  return <AssistantContext.Provider value={controller}>{children}</AssistantContext.Provider>;
}

export function useAssistant(): AssistantApi {
  const controller = useContext(AssistantContext);
  if (!controller) throw new Error(outsideProviderText);
  const state = useSyncExternalStore(controller.subscribe, controller.state);
  return { ...state, ...controller.actions };
}

const idle = { subscribe: () => () => {}, state: () => false };

/** Whether an answer is in progress; false outside the provider. */
export function useAssistantPending(): boolean {
  const controller = useContext(AssistantContext);
  return useSyncExternalStore(
    controller?.subscribe ?? idle.subscribe,
    controller ? () => controller.state().busy : idle.state,
  );
}
