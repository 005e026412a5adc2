import { renderHook } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { studyData, type FrameStudyData } from './contracts/studyData';
import { useStudyView } from './studyView';

afterEach(() => {
  delete studyData.useStudyData;
});

test('the study data filled in after the frame has loaded is what the frame reads', () => {
  expect(renderHook(() => useStudyView()).result.current.live.state).toBe('empty');
  const data = { live: { state: 'live' }, toastMessage: 'MERQ3243 Essay: In progress' } as FrameStudyData;
  studyData.useStudyData = () => data;
  expect(renderHook(() => useStudyView()).result.current).toBe(data);
});
