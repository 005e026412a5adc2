// The open workspace as the page's sections read it. The provider is the workspace page's; the
// assistant's routines read the same context to know which workspace is open.
import { createContext, useContext } from 'react';

export const workspaceOutsideText = 'useWorkspace must be used inside WorkspaceProvider';

// Typed loosely here so the data area does not depend on the page's value; the page narrows it.
export const WorkspaceContext = createContext<unknown>(null);

export function useWorkspace<T>(): T {
  const value = useContext(WorkspaceContext);
  if (value === null) throw new Error(workspaceOutsideText);
  return value as T;
}

export function useWorkspaceOptional<T>(): T | null {
  return useContext(WorkspaceContext) as T | null;
}
