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
export { ChangeDigestUpdater, refreshNotices } from '../../notifications/ChangeDigestUpdater';
export { NotificationsBell, NotificationsList, useNotices } from '../../notifications/Notifications';
export { InboxMessageDrawer } from '../../notifications/InboxMessageDrawer';
export { SheetDialog } from '../../ui/sheetDialog';
export { UnitsContext, useUnitsContext } from './UnitsContext';
export type { StudyServices } from '../../shell/contracts/studyData';
export type { VaultSummary } from '../../shell/contracts/notes';
export { announceCanvasBase } from './studySettings';
export * from '../../platform/canvasHosts';
export * from '../../platform/canvasClient';
export * from '../../platform/canvasSync';
export * from '../../platform/canvasReads';
export * from '../../platform/canvasAdvice';
export * from '../../platform/canvasConnect';
export * from '../../platform/canvasFeed';
export * from '../../platform/tokenExpiry';
export * from '../assessments/assessments';
export * from '../assessments/assessmentEdits';
export type { Unit } from './studyMerge';
export * from '../../notifications/changeDigest';
export {
  digestActions,
  readChangeDigest,
  useChangeDigest,
  subscribeChangeDigest,
} from '../../notifications/digestStore';
export * from '../../notifications/notices';
export {
  feedActions,
  noticesNow,
  useNoticesFeed,
  noticeSpendToday,
  countNoticeSent,
  type FeedState,
} from '../../notifications/noticesStore';
export * from '../../platform/announcements';
export { useSelectedParam } from '../../lib/useSelectedParam';
export { htmlToPlainText } from '../../lib/html';
