// The graph modules the layout benchmark bundles.
export { buildGraph } from '../web/brain/graph/model';
export { createLayout, settledAlpha } from '../web/brain/graph/layout';
