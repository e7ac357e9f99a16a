// The page's side of Driftwell, appended to the module's own script (emcc
// --post-js), so it sees the module's functions and memory. It fetches the
// sprite, starts the run, shows the rows each frame changed on the <canvas>,
// turns the pointer, touches, keys and focus into what the frame loop reads,
// keeps the browser's own handling of them (menus, selection, scrolling,
// zooming) off the canvas, and says when the run has ended. It also offers the
// full screen, and has the service worker keep the page for playing offline.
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

  // Input goes to the module only once it runs: what comes before (the focus
  // moving while the module is fetched, say) has nothing to act on yet.
  let running = false;
  function start(s) {
    const n = s.bytes ? s.bytes.length : 0;
    const at = n > 0 ? _malloc(n) : 0;
    if (at) HEAPU8.set(s.bytes, at);
    _driftwell_start(at, n, s.status);
    if (at) _free(at);
    running = true;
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

  // The canvas's pixels lost (the browser dropped its 2D context, under memory
  // pressure or with the GPU process) and given back blank: the next frame puts
  // the whole area, not only the rows that changed.
  screen.addEventListener('contextrestored', () => {
    if (running) _driftwell_repaint();
  });

  Module['driftwellEnded'] = () => {
    document.getElementById('ended').hidden = false;
  };
  // A browser that cannot run the module (no WebAssembly, or none with SIMD)
  // gets a line on the page rather than a black area.
  Module['onAbort'] = () => {
    document.getElementById('failed').hidden = false;
  };

  // The pointer, in drawing-area px: the canvas may be shown smaller or larger
  // than it is. Where it last was on the page is kept: when the area moves or
  // changes size under a pointer that stays put (the window resized, the phone
  // turned, the page gone full screen), the pointer is mapped again.
  let pointedat = null;  // {clientX, clientY}: page px
  function moveto(e) {
    pointedat = { clientX: e.clientX, clientY: e.clientY };
    const r = screen.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) return;
    _driftwell_motion(Math.floor((e.clientX - r.left) * screen.width / r.width),
                      Math.floor((e.clientY - r.top) * screen.height / r.height));
  }
  function remap() {
    if (running && pointedat) moveto(pointedat);
  }
  new ResizeObserver(remap).observe(screen);
  window.addEventListener('resize', remap);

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
    e.preventDefault();
    if (!running) return;
    if (e.pointerType === 'touch') touch(e); else mouse(e);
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
    if (running) _driftwell_focus();
  }
  window.addEventListener('blur', refocus);
  window.addEventListener('focus', refocus);
  document.addEventListener('visibilitychange', refocus);

  // Keys by where they are on the keyboard, as on the desktop: Escape and V.
  const keys = { Escape: 27, KeyV: 86 };
  function key(e) {
    const code = keys[e.code] || (e.key === 'Escape' ? 27 : e.key === 'v' || e.key === 'V' ? 86 : 0);
    if (code && running) _driftwell_key(code, e.type === 'keydown' ? 1 : 0, e.repeat ? 1 : 0);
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

  // Full screen, offered where the browser can give it, from a control under
  // the drawing area (never over it) that is hidden while the page fills the
  // screen. A phone turns to landscape there, where the browser lets a page ask.
  const stage = document.getElementById('stage');
  const control = document.getElementById('fullscreen');
  const installed = window.matchMedia('(display-mode: fullscreen)');
  function offer() {
    const show = document.fullscreenEnabled === true && !document.fullscreenElement &&
                 !installed.matches;
    control.hidden = !show;
    // The strip under the area is kept only while the control is in it.
    document.documentElement.style.setProperty('--control', show ? '44px' : '0px');
  }
  control.addEventListener('click', () => {
    stage.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      const orientation = window.screen.orientation;
      // Refused on most desktops and in some browsers: the page plays either way.
      if (orientation && orientation.lock) orientation.lock('landscape').catch(() => {});
    }, () => {});
  });
  document.addEventListener('fullscreenchange', () => {
    offer();
    remap();
  });
  installed.addEventListener('change', offer);
  offer();

  // The service worker keeps the page's files for playing offline. A new build's
  // worker takes over from the old one while the page loads: the page then loads
  // again, once, so that it is the new build that plays. (A folder without a
  // worker, served without one, plays online only.)
  if ('serviceWorker' in navigator && window.isSecureContext) {
    const updating = navigator.serviceWorker.controller !== null;
    let reloading = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!updating || reloading) return;
      reloading = true;
      window.location.reload();
    });
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  // The manifest (what installing the page goes by): a page whose manifest is
  // missing or unreadable plays, but says why it cannot be installed.
  const manifest = document.querySelector('link[rel=manifest]');
  if (manifest) {
    const file = manifest.getAttribute('href');
    fetch(manifest.href).then(async (r) => {
      if (!r.ok) throw new Error(`missing (HTTP ${r.status})`);
      try {
        JSON.parse(await r.text());
      } catch (e) {
        throw new Error('not readable as a manifest');
      }
    }).catch((e) => {
      console.warn(`driftwell: ${file}: ${e instanceof TypeError ? 'cannot be fetched' : e.message}; ` +
                   'the page plays, but cannot be installed');
    });
  }
})();
