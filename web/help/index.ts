export * from './help';
export { HelpLink, HelpMessageDialog, useHelpForm, type HelpContext } from './HelpMessageDialog';
export { HelpPage } from './HelpPage';
