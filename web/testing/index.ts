export * from './fake-bridge';
export * from './media';
export * from './observers';
