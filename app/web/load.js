// Before the module's own script (emcc --pre-js): the module is fetched and
// compiled here, so that when it cannot run the page says why in one line, and
// nothing else: missing from the server, not fetched (no network, and not kept
// offline yet), damaged, or a browser without what it needs.
Module['instantiateWasm'] = (imports, receive) => {
  const file = 'driftwell.wasm';
  // The smallest module that uses 128-bit SIMD, which Driftwell's module needs
  // everywhere: a function returning a v128 constant.
  const simd = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1, 20, 0, 253, 12,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11]);
  const cannot = (why) => {
    const line = document.getElementById('failed');
    if (why) line.textContent = `Driftwell cannot start: ${why}.`;
    line.hidden = false;
  };
  (async () => {
    let response;
    try {
      response = await fetch(file);
    } catch (e) {
      return cannot(`${file} cannot be fetched (is the network there?); reload the page to try again`);
    }
    if (!response.ok) {
      return cannot(response.status === 404 || response.status === 410
                        ? `${file} is missing from the server (HTTP ${response.status})`
                        : `${file} cannot be fetched (HTTP ${response.status})`);
    }
    const bytes = await response.arrayBuffer().catch(() => null);
    if (!bytes) return cannot(`${file} cannot be fetched whole; reload the page to try again`);
    let compiled;
    try {
      compiled = await WebAssembly.instantiate(bytes, imports);
    } catch (e) {
      // The browser's own message names neither cause.
      if (typeof WebAssembly.validate === 'function' && !WebAssembly.validate(simd)) {
        return cannot(null);  // the page's own line: a browser without SIMD
      }
      return cannot(`${file} is damaged (it is not a module this page can run); ` +
                    'reload the page, or build the page again');
    }
    receive(compiled.instance, compiled.module);
  })();
  return {};  // instantiating: receive() is called when done
};
