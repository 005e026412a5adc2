import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { studyData, type FrameStudyData } from './pieces/studyData';
import { useStudyView } from './studyView';

afterEach(() => {
  cleanup();
  delete studyData.useStudyData;
});

function Probe() {
  const view = useStudyView();
  return <p>{view.toastMessage ?? 'no toast'}</p>;
}

test('the study data filled in after the frame loaded is the one the frame reads', () => {
  // The frame's modules are evaluated before the wiring fills the seam.
  studyData.useStudyData = () => ({ toastMessage: 'Saved to MERQ3243/a.pdf' }) as FrameStudyData;
  render(<Probe />);
  expect(screen.getByText('Saved to MERQ3243/a.pdf')).toBeTruthy();
});
