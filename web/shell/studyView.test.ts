import { renderHook } from '@testing-library/react';
import { expect, test } from 'vitest';
import { featuresWrapper, lending } from '../testing/features';
import type { FrameStudyData } from './contracts/studyData';
import { useStudyView } from './studyView';

test('the frame reads an empty semester without the study data, and the study data slot when it is lent', () => {
  expect(renderHook(() => useStudyView()).result.current.live.state).toBe('empty');
  const data = { live: { state: 'live' }, toastMessage: 'MERQ3243 Essay: In progress' } as FrameStudyData;
  const wrapper = featuresWrapper([lending({ useStudyData: () => data })]);
  expect(renderHook(() => useStudyView(), { wrapper }).result.current).toBe(data);
});
