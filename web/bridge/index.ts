export * from './ipc';
export * from './window';
export * from './app';
export * as fs from './fs';
export * as store from './store';
export * as dialog from './dialog';
export * from './opener';
