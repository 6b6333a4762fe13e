// Lets a module below the render pipeline ask for a render without importing
// it: the pipeline hands itself over once it is loaded.
let renderer = () => {};

export function provideRender(render) {
  renderer = render;
}

export function requestRender() {
  renderer();
}
