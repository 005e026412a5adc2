// What the app root and the pages take from the study data: the provider and its hooks, the
// learning-platform client, the digest and notices, and the connection pieces the settings and
// Today pages place.

export {
  ZazProvider,
  useZaz,
  useZazOptional,
  type AppData,
  type AppDataActions,
  type LiveState,
  type ZazValue,
} from './ZazProvider';
export { ChangeDigestUpdater, refreshNotices } from './ChangeDigestUpdater';
export { NotificationsBell, NotificationsList, useNotices } from './Notifications';
export { InboxMessageDrawer } from './InboxMessageDrawer';
export { SheetDialog } from './SheetDialog';
export { UnitsContext, useUnitsContext } from './UnitsContext';
export { setStudyServices, type StudyServices, type VaultSummary } from './studyServices';
export { announceCanvasBase } from './studySettings';
export * from './canvasHosts';
export * from './canvasClient';
export * from './canvasSync';
export * from './canvasReads';
export * from './canvasAdvice';
export * from './canvasConnect';
export * from './canvasFeed';
export * from './tokenExpiry';
export * from './keyCheck';
export * from './connectionTexts';
export * from './assessments';
export * from './assessmentEdits';
export type { Unit } from './studyMerge';
export * from './changeDigest';
export { digestActions, readChangeDigest, useChangeDigest, subscribeChangeDigest } from './digestStore';
export * from './notices';
export {
  feedActions,
  noticesNow,
  useNoticesFeed,
  noticeSpendToday,
  countNoticeSent,
  type FeedState,
} from './noticesStore';
export * from './announcements';
export { useSelectedParam } from '../lib/useSelectedParam';
export { htmlToPlainText } from '../lib/html';
