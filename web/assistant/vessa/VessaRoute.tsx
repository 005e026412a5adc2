// The Vessa page as the router shows it, with the transcript of the open chat in the middle.
import { useNavigate } from 'react-router';
import { useAssistant } from '../controller';
import { proposalQuestion, type Proposal } from '../tools/proposals';
import { ChatTranscript } from '../transcript/ChatTranscript';
import type { TranscriptSource } from '../transcript/source';
import { VessaPage } from './VessaPage';

function Transcript() {
  const api = useAssistant();
  const navigate = useNavigate();
  const source: TranscriptSource = {
    chat: api.chat as TranscriptSource['chat'],
    pending: api.pending as TranscriptSource['pending'],
    incognito: api.incognito,
    memories: api.memories,
    artifacts: api.artifacts,
    openArtifact: api.openArtifactPanel,
    rememberMessage: api.rememberMessage,
    acceptProposal: api.acceptProposal,
    dismissProposal: api.dismissProposal,
    proposalQuestion: (p) => proposalQuestion(p as unknown as Proposal),
    navigate,
  };
  return <ChatTranscript source={source} />;
}

export function VessaRoute() {
  return <VessaPage conversation={<Transcript />} />;
}
