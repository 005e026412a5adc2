// The Vessa page as the router shows it, with the conversation and its chat box in the middle.
import { ConversationView } from '../conversation';
import { VessaPage } from './VessaPage';

export function VessaRoute() {
  return <VessaPage conversation={<ConversationView variant="page" open />} />;
}
