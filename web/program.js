// An instance of the program's module, from the module the page compiled
// once, with the settings given, for a run in a worker and for the class by
// hand on the page alike. The promise fails where the module cannot be
// instantiated, which the glue's own would wait for forever.
'use strict';

function instantiateProgram(module, settings) {
  return new Promise((made, failed) => {
    createStackArray({
      ...settings,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then(receive, failed);
        return {};
      },
    }).then(made, failed);
  });
}
