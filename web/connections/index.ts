export { ConnectionsBody } from './ConnectionsBody';
export { ConnectionsFlow, type FlowItem } from './ConnectionsFlow';
export {
  CanvasConnection,
  CanvasTokenExpiryField,
  CanvasTokenExpiryNotice,
  CanvasTokenField,
  CanvasTokenHelp,
  CanvasTokenReminder,
  NewCanvasTokenDialog,
  TokenUniversitySelect,
} from './canvas';
export { CanvasFeedConnection } from './feed';
export { CloudNotesHelp, NotesFolderConnection, NotesSyncExplainer } from './notes';
export { TimetableConnection, TimetableLinkHelp } from './timetable';
export { FirstAttentionContext, firstAttention, useIsFirstAttention } from './attention';
export { cancelled, FixError, useCheckRun, useFieldToggle, useNow } from './checkRun';
