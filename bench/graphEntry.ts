// The graph modules the graph benchmarks bundle.
export { buildGraph, nodeRadius } from '../web/brain/graph/model';
export { createLayout, fitView, settledAlpha } from '../web/brain/graph/layout';
