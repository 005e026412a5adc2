export * from './fake-bridge';
export * from './media';
export * from './observers';
export * from './fake-store';
