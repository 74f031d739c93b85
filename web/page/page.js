// The page that plays vgaintro and vokapp (vok.js, vok.wasm) on a canvas.
//
// Query parameters:
//   program=vgaintro|vokapp   play one program (default: the intro, then the form)
//   image=URL                 the intro plays the data image at URL (font.bin, introdata.bin,
//                             picture.bin); a site made by scripts/web.sh site sets it itself
//   scale=aspect|integer|stretch   as the window's --scale (default aspect)
//   size=WxH                  a canvas of that many CSS pixels instead of the whole page
//   keys=SCRIPT               a key script, as --keys
//   virtual=1                 the virtual clock, as headless runs (for tests)
//   max-ms=N                  end the run at N ms of virtual time, as --max-ms
//
// For tests, window.vok has state() (the JSON of --dump-state), screen() (the bytes of
// --dump-screen, base64), ended(), exitCodes, messages and files (name -> base64).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const download = document.getElementById('download');
  const context = canvas.getContext('2d', { alpha: false });

  const scaleModes = { aspect: 0, integer: 1, stretch: 2 };
  const scaleMode = scaleModes[params.get('scale') || 'aspect'];
  const fixedSize = /^(\d+)x(\d+)$/.exec(params.get('size') || '');
  const imageBase = params.get('image') || document.body.dataset.image || '';
  const virtualTime = params.get('virtual') === '1';

  let module = null;      // the running program's module
  let frame = null;       // the newest finished frame: { pointer, width, height }
  let fresh = false;      // it has not been drawn yet
  let wake = null;        // ends the program's current sleep early
  let scratch = 0;        // 128 bytes of the running module's memory: a key's code (0..63),
                          // the picture's placement (64..87), a size (96..99)
  let running = false;
  let allEnded = false;
  const yieldChannel = new MessageChannel();
  let yieldWake = null;
  yieldChannel.port1.onmessage = () => { const w = yieldWake; yieldWake = null; if (w) w(); };

  const vok = {
    messages: [],
    exitCodes: [],
    files: {},
    endedState: null,
    endedScreen: null,
    firstFrameMs: null,  // when the first frame was drawn, in ms from the page's start
    state() {
      if (running && module) return module.UTF8ToString(module._vok_state());
      return this.endedState;
    },
    screen() {
      if (running && module) {
        const sizePointer = scratch + 96;
        const pointer = module._vok_screen(sizePointer);
        const size = module.HEAP32[sizePointer >> 2];
        return toBase64(module.HEAPU8.subarray(pointer, pointer + size));
      }
      return this.endedScreen;
    },
    ended() { return allEnded; },
  };
  window.vok = vok;

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function say(text, isError) {
    status.textContent = text;
    status.classList.toggle('error', !!isError);
  }

  // ---- the picture ----------------------------------------------------------------------
  // The window's rules: the program's side enlarges the picture by whole factors (sharp),
  // the canvas element is then stretched smoothly to the 4:3 place of the picture.

  function area() {
    const ratio = window.devicePixelRatio || 1;
    if (fixedSize && !document.fullscreenElement) return [Number(fixedSize[1]) * ratio, Number(fixedSize[2]) * ratio];
    return [Math.max(1, stage.clientWidth * ratio), Math.max(1, stage.clientHeight * ratio)];
  }

  function layout() {
    if (frame) {
      frame.top = 0;
      frame.bottom = frame.height;
    }
    fresh = true;
    drawSoon();
    if (wake) wake();
  }

  // A picture stands still for long (the form waits for a key): the page asks for an
  // animation frame only when there is a new picture to draw.
  let drawAsked = false;
  function drawSoon() {
    if (drawAsked) return;
    drawAsked = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawAsked = false;
    if (!fresh || !frame || !module) return;
    fresh = false;
    if (vok.firstFrameMs === null) vok.firstFrameMs = performance.now();
    const { pointer, width, height, sourceWidth, sourceHeight } = frame;
    let { top, bottom } = frame;
    const [areaWidth, areaHeight] = area();
    const out = scratch + 64;
    module._vok_scale(scaleMode, sourceWidth, sourceHeight, Math.round(areaWidth), Math.round(areaHeight), out);
    const [fx, fy, , , w, h] = Array.from(module.HEAP32.subarray(out >> 2, (out >> 2) + 6));
    if (sourceWidth * fx !== width || sourceHeight * fy !== height) module._vok_set_factors(fx, fy);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      top = 0;
      bottom = height;
    }
    const pixels = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, pointer, width * height * 4), width, height);
    context.putImageData(pixels, 0, 0, 0, top, width, bottom - top);
    const ratio = window.devicePixelRatio || 1;
    const cssWidth = w / ratio + 'px', cssHeight = h / ratio + 'px';
    if (canvas.style.width !== cssWidth) canvas.style.width = cssWidth;  // a new style costs a layout
    if (canvas.style.height !== cssHeight) canvas.style.height = cssHeight;
  }

  // ---- keys -----------------------------------------------------------------------------

  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
    canvas.focus();
  }

  function key(event, down) {
    if (down && event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      if (!event.repeat) fullscreen();
      return;
    }
    if (!module || !running) return;
    if (send(event.code, down, event.ctrlKey)) event.preventDefault();
  }

  const held = new Set();  // keys down in the PC
  function send(code, down, ctrl) {
    module.stringToUTF8(code, scratch, 64);
    if (!module._vok_key(scratch, down ? 1 : 0, ctrl ? 1 : 0)) return false;
    if (down) held.add(code);
    else held.delete(code);
    if (wake) wake();
    return true;
  }
  // Keys let go while another element or window has the keyboard would stay down in the PC.
  function releaseHeld() {
    if (module && running) for (const code of Array.from(held)) send(code, false, false);
    held.clear();
  }
  canvas.addEventListener('keydown', (e) => key(e, true));
  canvas.addEventListener('keyup', (e) => key(e, false));
  canvas.addEventListener('blur', releaseHeld);
  canvas.addEventListener('pointerdown', () => canvas.focus());
  document.getElementById('fullscreen').addEventListener('click', fullscreen);
  document.addEventListener('visibilitychange', () => { if (wake) wake(); });
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  // ---- running a program ----------------------------------------------------------------

  async function fetchImage(FS) {
    const base = imageBase.endsWith('/') ? imageBase : imageBase + '/';
    FS.mkdir('/image');
    for (const name of ['font.bin', 'introdata.bin', 'picture.bin']) {
      const url = new URL(name, new URL(base, location.href)).href;
      let response;
      try {
        response = await fetch(url);
      } catch (error) {
        throw new Error('data image refused: cannot fetch ' + url + ': ' + error.message);
      }
      if (!response.ok) throw new Error('data image refused: cannot fetch ' + url + ': HTTP ' + response.status);
      FS.writeFile('/image/' + name, new Uint8Array(await response.arrayBuffer()));
    }
  }

  function offerFiles(FS, before) {
    for (const name of FS.readdir('/dos')) {
      if (name === '.' || name === '..' || before.has(name)) continue;
      const path = '/dos/' + name;
      if (!FS.isFile(FS.stat(path).mode)) continue;
      const bytes = FS.readFile(path);
      vok.files[name] = toBase64(bytes);
      const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      download.href = url;
      download.download = name;
      download.textContent = 'Download ' + name;
      download.hidden = false;
      download.click();
    }
  }

  async function play(name) {
    let endedWith;
    const ended = new Promise((resolve) => { endedWith = resolve; });
    const instance = await createVok({
      print: (line) => vok.messages.push(line),
      printErr: (line) => { vok.messages.push(line); say(line, true); },
      vokFrame: (pointer, width, height, sourceWidth, sourceHeight, top, bottom) => {
        const same = frame && frame.width === width && frame.height === height;
        if (same && fresh) {  // not drawn yet: the rows to draw add up
          top = Math.min(top, frame.top);
          bottom = Math.max(bottom, frame.bottom);
        } else if (!same) {
          top = 0;
          bottom = height;
        }
        frame = { pointer, width, height, sourceWidth, sourceHeight, top, bottom };
        fresh = true;
        drawSoon();
      },
      vokSleep: (ms, wakeUp) => {
        let done = false;
        let timer = null;
        const w = () => {
          if (done) return;
          done = true;
          wake = null;
          if (timer !== null) clearTimeout(timer);
          wakeUp();
        };
        wake = w;
        if (ms <= 0) { yieldWake = w; yieldChannel.port2.postMessage(0); }
        else timer = setTimeout(w, ms);
      },
      vokEnded: (code) => endedWith(code),
    });
    module = instance;
    frame = null;
    held.clear();
    scratch = instance._malloc(128);
    const FS = instance.FS;
    FS.mkdir('/dos');
    FS.mkdir('/dumps');
    FS.chdir('/dos');
    const args = [name, '--dump-state=/dumps/state.json', '--dump-screen=/dumps/screen.bin'];
    if (virtualTime) args.push('--virtual');
    if (params.get('keys') !== null) args.push('--keys=' + params.get('keys'));
    if (params.get('max-ms') !== null) args.push('--max-ms=' + params.get('max-ms'));
    if (name === 'vgaintro' && imageBase) {
      try {
        await fetchImage(FS);
      } catch (error) {
        const line = 'vgaintro: ' + error.message;
        vok.messages.push(line);
        say(line, true);
        return 66;
      }
      args.push('--image=/image');
    }
    const before = new Set(FS.readdir('/dos'));
    running = true;
    if (!status.classList.contains('error')) say('Playing ' + name + ' (click the picture, then type)');
    canvas.focus();
    instance.callMain(args);
    const code = await ended;
    running = false;
    vok.exitCodes.push(code);
    try { vok.endedState = new TextDecoder().decode(FS.readFile('/dumps/state.json')); } catch (e) { vok.endedState = null; }
    try { vok.endedScreen = toBase64(FS.readFile('/dumps/screen.bin')); } catch (e) { vok.endedScreen = null; }
    offerFiles(FS, before);
    return code;
  }

  async function main() {
    layout();
    const program = params.get('program');
    const programs = program ? [program] : (imageBase ? ['vgaintro'] : ['vgaintro', 'vokapp']);
    for (const name of programs) {
      const code = await play(name);
      if (code !== 0 && programs.length > 1 && name === 'vgaintro') break;
    }
    allEnded = true;
    if (!status.classList.contains('error')) say('Ended. Reload the page to play again.');
  }

  window.addEventListener('load', () => {
    main().catch((error) => { vok.messages.push(String(error)); say(String(error), true); allEnded = true; });
  });
})();
