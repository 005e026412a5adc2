// The voice joins the frame through its slots: the frame's start-up fetch reaches the pack once
// the student's units are known.
import { act, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, expect, it } from 'vitest';
import type { FrameStudyData } from '../shell/contracts/studyData';
import { ShellBackground } from '../shell/layout/Background';
import { installFakeBridge } from '../testing/fakeBridge';
import { lending, renderWithFeatures } from '../testing/features';
import { voiceFeature } from './feature';
import { voicePackState } from './pack';

afterEach(() => voicePackState.reset());

let setUnits: (codes: string[]) => void = () => {};

function useStudyData(): FrameStudyData {
  const [units, set] = useState<FrameStudyData['units']>([]);
  setUnits = (codes) => set(codes.map((code) => ({ code, name: code })));
  return {
    today: new Date(2026, 2, 2),
    units,
    assessments: [],
    timetable: null,
    unitTone: () => null,
    live: { state: 'live' },
  };
}

it('the frame fetches a missing pack in the background once the units are known', async () => {
  const bridge = installFakeBridge({ voice_status: () => ({ ready: false }), voice_download: () => null });
  renderWithFeatures(
    [voiceFeature, lending({ useStudyData })],
    <MemoryRouter>
      <ShellBackground />
    </MemoryRouter>,
  );
  await new Promise((r) => setTimeout(r, 20));
  expect(bridge.callsTo('voice_status')).toEqual([]);
  act(() => setUnits(['BIOL1010']));
  await waitFor(() => expect(voicePackState.get()).toEqual({ state: 'ready' }));
  expect(bridge.callsTo('voice_download')).toHaveLength(1);
});
