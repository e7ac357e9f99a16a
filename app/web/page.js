// The page's side of Driftwell, appended to the module's own script (emcc
// --post-js), so it sees the module's functions and memory. It fetches the
// sprite, starts the run, shows the rows each frame changed on the <canvas>,
// turns the pointer, touches, keys and focus into what the frame loop reads,
// keeps the browser's own handling of them (menus, selection, scrolling,
// zooming) off the canvas, and says when the run has ended.
(function () {
  'use strict';

  const screen = document.getElementById('driftwell');
  const context = screen.getContext('2d', { alpha: false });

  // The sprite, fetched from beside the page while the module compiles. The
  // module reads whatever comes back with its own BMP reader.
  const sprite = fetch('blob.bmp').then(
    (r) => (r.ok ? r.arrayBuffer().then((b) => ({ status: r.status, bytes: new Uint8Array(b) }))
                 : { status: r.status, bytes: null }),
    () => ({ status: 0, bytes: null }));

  function start(s) {
    const n = s.bytes ? s.bytes.length : 0;
    const at = n > 0 ? _malloc(n) : 0;
    if (at) HEAPU8.set(s.bytes, at);
    _driftwell_start(at, n, s.status);
    if (at) _free(at);
  }
  Module['onRuntimeInitialized'] = () => sprite.then(start);

  // The drawing area's size, px, as the module has it; the style sheet shows it
  // at that size or smaller, keeping its shape.
  Module['driftwellSize'] = (w, h) => {
    screen.width = w;
    screen.height = h;
    document.documentElement.style.setProperty('--width', w + 'px');
    document.documentElement.style.setProperty('--aspect', String(w / h));
  };

  // Rows [first, first + rows) of the whole area's R G B A pixels at `at` in the
  // module's memory. The ImageData over them is made once (again only if the
  // memory moves), so that showing a frame allocates nothing.
  let shown = null;
  Module['driftwellShow'] = (at, first, rows) => {
    const w = screen.width, h = screen.height;
    if (!shown || shown.data.buffer !== HEAPU8.buffer || shown.data.byteOffset !== at) {
      shown = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, w * h * 4), w, h);
    }
    context.putImageData(shown, 0, 0, 0, first, w, rows);
  };

  Module['driftwellEnded'] = () => {
    document.getElementById('ended').hidden = false;
  };
  // A browser that cannot run the module (no WebAssembly, or none with SIMD)
  // gets a line on the page rather than a black area.
  Module['onAbort'] = () => {
    document.getElementById('failed').hidden = false;
  };

  // The pointer, in drawing-area px: the canvas may be shown smaller than it is.
  function moveto(e) {
    const r = screen.getBoundingClientRect();
    _driftwell_motion(Math.floor((e.clientX - r.left) * screen.width / r.width),
                      Math.floor((e.clientY - r.top) * screen.height / r.height));
  }

  // The mouse (and a pen): buttons as Driftwell numbers them. A press holds the
  // pointer (captured) until the last button is up, so that its motion and the
  // release still arrive from outside the canvas. A button pressed while another
  // is held comes as a move that names it (e.button).
  const buttonof = { 0: 1, 2: 2, 1: 3 };  // left, right, middle
  const bitof = { 0: 1, 2: 2, 1: 4 };     // their bits in e.buttons
  function mouse(e) {
    moveto(e);
    const b = buttonof[e.button];
    if (b !== undefined && (e.type !== 'pointermove' || e.button >= 0)) {
      _driftwell_button(b, e.buttons & bitof[e.button] ? 1 : 0);
    }
    if (e.type === 'pointerdown') screen.setPointerCapture(e.pointerId);
  }

  // Touch: the first finger pours like the left button, a second pulls like the
  // right one; a third does nothing. The pointer follows the finger that came
  // down last, so the pull goes where the second finger touches (pouring goes
  // there too while both are down, as both buttons under one mouse pointer);
  // when it lifts, the pointer goes back to the other.
  const fingers = [null, null];  // pointer ids: [pours, pulls]
  const lastat = new Map();      // pointer id -> its last event
  let lead = null;               // the finger the pointer follows
  function touch(e) {
    const id = e.pointerId;
    let slot = fingers.indexOf(id);
    if (e.type === 'pointerdown') {
      if (slot >= 0 || (slot = fingers.indexOf(null)) < 0) return;
      fingers[slot] = id;
      lastat.set(id, e);
      lead = id;
      screen.setPointerCapture(id);
      moveto(e);
      _driftwell_button(slot + 1, 1);
      return;
    }
    if (slot < 0) return;
    lastat.set(id, e);
    if (e.type === 'pointermove') {
      if (id === lead) moveto(e);
      return;
    }
    // Up or cancelled.
    fingers[slot] = null;
    lastat.delete(id);
    _driftwell_button(slot + 1, 0);
    if (id === lead) {
      lead = fingers[1 - slot];
      if (lead !== null) moveto(lastat.get(lead));
    }
  }

  function pointer(e) {
    if (e.pointerType === 'touch') touch(e); else mouse(e);
    e.preventDefault();
  }
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
    screen.addEventListener(type, pointer);
  }

  // Focus lost or regained: every key and button is released, here and in the
  // module; a held pointer is let go.
  function refocus() {
    fingers.fill(null);
    lastat.clear();
    lead = null;
    _driftwell_focus();
  }
  window.addEventListener('blur', refocus);
  window.addEventListener('focus', refocus);
  document.addEventListener('visibilitychange', refocus);

  // Keys by where they are on the keyboard, as on the desktop: Escape and V.
  const keys = { Escape: 27, KeyV: 86 };
  function key(e) {
    const code = keys[e.code] || (e.key === 'Escape' ? 27 : e.key === 'v' || e.key === 'V' ? 86 : 0);
    if (code) _driftwell_key(code, e.type === 'keydown' ? 1 : 0, e.repeat ? 1 : 0);
  }
  window.addEventListener('keydown', key);
  window.addEventListener('keyup', key);

  // The browser's own uses of these over the canvas: the right-click menu (also
  // when the right button is let go outside the canvas after a drag), middle-click
  // scrolling, text selection, and scrolling or zooming by drags, touches or the
  // wheel.
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  screen.addEventListener('mousedown', (e) => e.preventDefault());
  screen.addEventListener('auxclick', (e) => e.preventDefault());
  for (const type of ['touchstart', 'touchmove', 'wheel']) {
    screen.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
})();
