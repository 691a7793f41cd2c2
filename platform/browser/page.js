// The page's side of the browser backend, compiled into velmoria.js ahead of
// the program: the canvas, the tone, the saved games kept in IndexedDB, and the
// address's seed and pace passed on as the command line.
(function () {
  'use strict';
  var WIDTH = 640, HEIGHT = 350;
  var HOME = '/velmoria';  // the game's current directory, kept in IndexedDB
  var DATA = '/data';      // the data files, read-only, brought afresh by every load

  // What a test or a curious player can read: the state of the saved games'
  // storage and of the run.
  var state = Module.velmoriaState = {
    frames: 0, firstFrameMs: 0, titleMs: 0,     // frames shown; times of the first and first graphics frame
    graphics: false, waiting: false, waits: 0,  // the screen's mode; the program waits for a key (and how often it has)
    sound: 'locked', ended: null,               // 'locked' until a key or click, then 'on' or 'none'; the exit code
    storage: 'loading', syncs: 0, dirty: false, // 'ready', 'saving' or 'unavailable'; stores done; changes not yet stored
    errors: []                                  // the program's messages on stderr
  };

  function el(id) { return document.getElementById(id); }
  function say(text) { var line = el('status'); if (line) line.textContent = text; }

  // --- The command line: the game's folder and the data folder, and from the
  // address ?seed=7&speed=0 as on the command line.
  var args = ['--dir', HOME, '--data', DATA];
  var query = new URLSearchParams(location.search);
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  if (query.has('speed')) args.push('--speed', query.get('speed'));
  Module.arguments = args;
  Module.printErr = function (text) {
    state.errors.push(text);
    say(text);
    console.warn(text);
  };
  Module.print = function (text) { console.log(text); };
  Module.onAbort = function (what) { say('velmoria: the program stopped (' + what + '). Reload the page to start again.'); };

  // --- The screen: drawn 640x350 on a hidden canvas, enlarged by whole factors
  // onto the visible one without smoothing, and that scaled by the browser to a
  // 4:3 picture that fills the page, so that pixels stay sharp and rows even.
  var small = document.createElement('canvas');
  small.width = WIDTH;
  small.height = HEIGHT;
  var smallContext = small.getContext('2d');
  var image = smallContext.createImageData(WIDTH, HEIGHT);

  function screen() { return el('screen'); }

  function fit() {
    var canvas = screen(), box = el('box');
    if (!canvas || !box) return;
    var w = box.clientWidth, h = box.clientHeight;
    if (w * 3 <= h * 4) h = Math.floor(w * 3 / 4); else w = Math.floor(h * 4 / 3);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    var ratio = window.devicePixelRatio || 1;
    var fx = Math.min(8, Math.max(1, Math.ceil(w * ratio / WIDTH)));
    var fy = Math.min(8, Math.max(1, Math.ceil(h * ratio / HEIGHT)));
    if (canvas.width !== WIDTH * fx || canvas.height !== HEIGHT * fy) {
      canvas.width = WIDTH * fx;
      canvas.height = HEIGHT * fy;
    }
    draw();
  }

  function draw() {
    var canvas = screen();
    if (!canvas) return;
    var context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(small, 0, 0, canvas.width, canvas.height);
  }

  Module.velmoriaPresent = function (rgba, graphics) {
    state.graphics = graphics;
    if (graphics && !state.titleMs) state.titleMs = performance.now();
    image.data.set(rgba);
    smallContext.putImageData(image, 0, 0);
    draw();
    if (state.frames++ === 0) {
      state.firstFrameMs = performance.now();
      if (state.errors.length === 0) say('');
    }
  };

  Module.velmoriaWaiting = function (waiting) {
    state.waiting = waiting;
    if (waiting) state.waits++;
  };
  // The screen as 25 lines of text (the message lines on the graphics screen).
  Module.velmoriaText = function () { return UTF8ToString(Module._velmoria_screen_text()); };

  Module.velmoriaScreenRect = function () {
    var canvas = screen();
    return canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0, width: WIDTH, height: HEIGHT };
  };

  Module.velmoriaToggleFullscreen = function () {
    var box = el('box');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (box && box.requestFullscreen) box.requestFullscreen().catch(function () {});
  };

  Module.velmoriaPace = function (text) {
    document.title = text ? 'Velmoria (' + text + ')' : 'Velmoria';
    var pace = el('pace');
    if (pace) pace.textContent = text;
  };

  Module.velmoriaEnded = function (code) {
    state.ended = code;
    flush();
    say(code === 0 ? 'The game has ended. Reload the page to play again.'
                   : 'The game stopped with exit code ' + code + '. Reload the page to play again.');
  };

  // --- The tone: a square wave, which browsers allow only after the player
  // has pressed a key or clicked.
  var audio = null, oscillator = null, gain = null, tone = 0;
  function setTone(hz) {
    tone = hz;
    if (!audio) return;
    if (hz > 0) {
      oscillator.frequency.setValueAtTime(hz, audio.currentTime);
      gain.gain.setValueAtTime(0.06, audio.currentTime);
    } else {
      gain.gain.setValueAtTime(0, audio.currentTime);
    }
  }
  Module.velmoriaTone = setTone;
  Module.velmoriaUnlockSound = function () {
    if (audio) { if (audio.state === 'suspended') audio.resume(); return; }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context();
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      gain = audio.createGain();
      gain.gain.value = 0;
      oscillator.connect(gain);
      gain.connect(audio.destination);
      oscillator.start();
      setTone(tone);
      state.sound = 'on';
    } catch (e) {
      audio = null;  // no sound on this machine: the game runs silent
      state.sound = 'none';
    }
  };

  // --- Saved games: the current directory lives in IndexedDB. A write, a
  // rename or a delete in it marks it changed, and it is stored a moment later,
  // when the program next waits (the program and the storage share one thread).
  // A store writes the directory as this page has it. Files that only the
  // storage holds were saved by another tab of the game since this one was
  // loaded: they stay, unless this page's game deleted or renamed them itself.
  var syncing = false, again = false, timer = null, storing = false;
  var removed = {};  // paths the game deleted or renamed away since the last store
  function inHome(path) { return typeof path === 'string' && (path === HOME || path.indexOf(HOME + '/') === 0); }
  function keptRemotely() {
    var list = IDBFS.getRemoteSet;
    IDBFS.getRemoteSet = function (mount, callback) {
      list(mount, function (err, set) {
        if (!err && storing) {
          Object.keys(set.entries).forEach(function (path) {
            if (!removed[path] && !FS.analyzePath(path).exists) delete set.entries[path];
          });
        }
        callback(err, set);
      });
    };
  }
  function changed() {
    state.dirty = true;
    if (!timer) timer = setTimeout(function () { timer = null; flush(); }, 200);
  }
  function flush() {
    if (state.storage !== 'ready' && state.storage !== 'saving') return;
    if (syncing) { again = true; return; }
    if (!state.dirty) return;
    syncing = true;
    state.dirty = false;
    state.storage = 'saving';
    var storedRemovals = removed;
    removed = {};
    storing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      storing = false;
      state.storage = 'ready';
      if (err) {
        state.dirty = true;
        Object.keys(storedRemovals).forEach(function (path) { if (!(path in removed)) removed[path] = true; });
        Module.printErr('velmoria: saved games could not be stored in this browser (' + err + ')');
      } else {
        state.syncs++;
      }
      if (again) { again = false; flush(); }
    });
  }
  function watchWrites() {
    var write = FS.write, rename = FS.rename, unlink = FS.unlink, truncate = FS.truncate;
    FS.write = function (stream) {
      if (stream && inHome(stream.path)) changed();
      return write.apply(this, arguments);
    };
    FS.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      if (inHome(from) || inHome(to)) {
        removed[from] = true;
        delete removed[to];
        changed();
      }
      return result;
    };
    FS.unlink = function (path) {
      var result = unlink.apply(this, arguments);
      if (inHome(path)) {
        removed[path] = true;
        changed();
      }
      return result;
    };
    FS.truncate = function (path) {
      if (typeof path !== 'string' || inHome(path)) changed();
      return truncate.apply(this, arguments);
    };
  }
  document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') flush(); });
  window.addEventListener('pagehide', flush);

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    keptRemotely();
    FS.mkdir(HOME);
    FS.mount(IDBFS, {}, HOME);
    addRunDependency('velmoria-saves');
    FS.syncfs(true, function (err) {
      if (err) {
        // Private windows may refuse the storage: the game runs, its saves last
        // until the page is left.
        Module.printErr('velmoria: this browser keeps no saved games (' + err + ')');
        state.storage = 'unavailable';
      } else {
        state.storage = 'ready';
      }
      removeRunDependency('velmoria-saves');
    });
  });
  Module.onRuntimeInitialized = watchWrites;

  // The picture follows the room it has: the page's size, the header's lines.
  function watchRoom() {
    fit();
    if (window.ResizeObserver && el('box')) new ResizeObserver(fit).observe(el('box'));
    else window.addEventListener('resize', fit);
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watchRoom);
  else watchRoom();
  document.addEventListener('contextmenu', function (e) { if (e.target === screen()) e.preventDefault(); });
  // The program's end unwinds the page's stack with an ExitStatus: that is the
  // end announced above, not a failure.
  function failed(error, event) {
    if (error instanceof ExitStatus) { event.preventDefault(); return; }
    say('velmoria: ' + ((error && error.message) || error || 'the program failed'));
  }
  window.addEventListener('error', function (e) { failed(e.error || e.message, e); });
  window.addEventListener('unhandledrejection', function (e) { failed(e.reason, e); });
})();
