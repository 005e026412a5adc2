export * from './help';
export { HelpLink, HelpMessageDialog, useHelpForm, type HelpContext } from './HelpMessageDialog';
export { HelpPage } from './HelpPage';
export { PrivacyPage, DestinationList, DataFlowDiagram } from './PrivacyPage';
export * from './privacy';
export { privacyFeature } from './feature';
