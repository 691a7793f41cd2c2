// The page's side of the browser backend, compiled into velmoria.js ahead of
// the program: the canvas, the tone, the saved games kept in IndexedDB and
// their export and import, the help, the number pad of touch screens, the
// start afresh at the end, the offline copy, and the address's seed and pace
// passed on as the command line.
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
    offline: 'none',                            // 'installing', 'ready' (the page loads offline) or 'unavailable'
    touch: false, dialog: null,                 // the number pad is shown; the open dialog ('help', 'saves')
    imports: 0,                                 // imports of saved games done (each of one or more files)
    errors: []                                  // the program's messages on stderr
  };

  function el(id) { return document.getElementById(id); }
  function say(text) { var line = el('status-text'); if (line) line.textContent = text; }
  // Runs `f` once the page's elements are there.
  function whenReady(f) {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', f);
    else f();
  }

  // --- The command line: the game's folder and the data folder, and from the
  // address ?seed=7&speed=0 as on the command line.
  var args = ['--dir', HOME, '--data', DATA];
  var query = new URLSearchParams(location.search);
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  if (query.has('speed')) args.push('--speed', query.get('speed'));
  var running = false;  // the runtime is up: the files and the program's functions can be used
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

  // The picture goes fullscreen with the number pad, if it is shown.
  Module.velmoriaToggleFullscreen = function () {
    var main = el('main');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (main && main.requestFullscreen) main.requestFullscreen().catch(function () {});
  };

  Module.velmoriaPace = function (text) {
    document.title = text ? 'Velmoria (' + text + ')' : 'Velmoria';
    var pace = el('pace');
    if (pace) pace.textContent = text;
  };

  Module.velmoriaEnded = function (code) {
    state.ended = code;
    flush();
    var text = code === 0 ? 'The game has ended.' : 'The game stopped with exit code ' + code + '.';
    say(text);
    el('ended-text').textContent = text;
    el('ended').hidden = false;
    el('again').focus();
  };

  // --- Leaving the page in the middle of a game asks first, as closing the
  // window does (comfort mode; the browser words the question itself).
  window.addEventListener('beforeunload', function (e) {
    if (state.ended !== null || restarting || !Module._velmoria_asks_before_closing) return;
    if (!Module._velmoria_asks_before_closing()) return;
    e.preventDefault();
    e.returnValue = '';
  });

  // --- Playing again: the program runs once, so the page is loaded afresh,
  // with the same address, once the saved games are stored.
  var restarting = false;
  function restart() {
    if (state.ended === null || restarting) return;
    restarting = true;
    say('Starting again...');
    flush();
    (function reloadWhenStored() {
      if (syncing || timer) setTimeout(reloadWhenStored, 20);
      else location.reload();
    })();
  }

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
  Module.onRuntimeInitialized = function () {
    running = true;
    watchWrites();
  };

  // The program's functions that take bytes: copied into its memory for the call.
  function withBytes(bytes, f) {
    var at = Module._malloc(Math.max(1, bytes.length));
    if (!at) throw new Error('no memory left for ' + bytes.length + ' bytes');
    try {
      HEAPU8.set(bytes, at);
      return UTF8ToString(f(at, bytes.length));
    } finally {
      Module._free(at);
    }
  }

  // --- The dialogs (the help, the saved games): while one is open, the keys
  // and the presses are the page's, not the game's. These listeners are the
  // window's first, ahead of the program's own.
  function openDialog(name) {
    var dialog = el(name);
    if (!dialog || state.dialog) return;
    if (name === 'help') fillHelp();
    if (name === 'saves') listSaves();
    state.dialog = name;
    dialog.showModal();
  }
  function dialogOpen() { return state.dialog !== null; }
  window.addEventListener('keydown', function (e) {
    if (dialogOpen()) { e.stopImmediatePropagation(); return; }  // Esc closes the dialog, as dialogs do
    if (state.ended !== null && (e.key === 'Enter' || e.key === ' ') && !e.repeat && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      e.stopImmediatePropagation();
      restart();
    }
  }, true);
  ['mousedown', 'mousemove'].forEach(function (type) {
    window.addEventListener(type, function (e) { if (dialogOpen()) e.stopImmediatePropagation(); }, true);
  });
  function watchDialogs() {
    ['help', 'saves'].forEach(function (name) {
      var dialog = el(name);
      dialog.addEventListener('close', function () {
        state.dialog = null;
        if (document.activeElement) document.activeElement.blur();  // keys go to the game again
      });
      // A press beside the dialog, on its backdrop, closes it too.
      dialog.addEventListener('click', function (e) { if (e.target === dialog) dialog.close(); });
      dialog.querySelector('[data-close]').addEventListener('click', function () { dialog.close(); });
    });
    el('help-button').addEventListener('click', function () { this.blur(); openDialog('help'); });
    el('saves-button').addEventListener('click', function () { this.blur(); openDialog('saves'); });
    el('fullscreen').addEventListener('click', function () {
      this.blur();  // keys go to the game, not to the button
      Module.velmoriaToggleFullscreen();
    });
    el('again').addEventListener('click', restart);
    el('import-button').addEventListener('click', function () { el('import-file').click(); });
    el('import-file').addEventListener('change', function () {
      var files = Array.prototype.slice.call(this.files);
      this.value = '';  // the same file may be picked again
      importSaves(files);
    });
  }

  // --- The help: the game's own help file, each of its screens under its
  // title, above the page's keys (index.html). A screen starts after a line
  // that begins with @@; its first line is its title.
  var HELP_FILE = DATA + '/zandrik.hlp';
  function fillHelp() {
    var box = el('help-text');
    if (!running || box.dataset.filled) return;
    var lines = [];
    try {
      // Line by line, since the code page gives the line ends glyphs of their own.
      var bytes = FS.readFile(HELP_FILE), start = 0;
      for (var i = 0; i <= bytes.length; i++) {
        if (i < bytes.length && bytes[i] !== 10) continue;
        var end = i > start && bytes[i - 1] === 13 ? i - 1 : i;
        lines.push(withBytes(bytes.subarray(start, end), Module._velmoria_cp437_to_utf8));
        start = i + 1;
      }
    } catch (e) {
      box.textContent = 'The game\'s help file could not be read (' + e + ').';
      return;
    }
    var screens = [], screen = null;
    lines.forEach(function (line) {
      if (line.slice(0, 2) === '@@') {
        screen = { title: null, lines: [] };
        screens.push(screen);
      } else if (screen) {
        if (screen.title === null) screen.title = line; else screen.lines.push(line);
      }
    });
    box.textContent = '';
    screens.forEach(function (s) {
      var title = document.createElement('h3');
      title.textContent = (s.title || '').trim();
      var body = document.createElement('pre');
      body.textContent = s.lines.join('\n').replace(/\s+$/, '');
      box.appendChild(title);
      box.appendChild(body);
    });
    box.dataset.filled = 'yes';
  }

  // --- Saved games to and from files: the game's own .SAV bytes, so that a
  // save moves between the page and the installed game either way.
  var IMPORT_MOST = 64 * 1024;  // a save is 992 bytes; a file this large is surely some other
  function saveNames() {
    return FS.readdir(HOME).filter(function (name) {
      return /\.sav$/i.test(name) && FS.isFile(FS.stat(HOME + '/' + name).mode);
    }).sort();
  }
  function saveMessage(text) { el('save-message').textContent = text; }
  function listSaves() {
    var table = el('save-list');
    table.textContent = '';
    if (!running) { saveMessage('The game is still loading.'); return; }
    var names = saveNames();
    if (names.length === 0) {
      var none = table.insertRow().insertCell();
      none.textContent = 'No games are saved here yet.';
    }
    names.forEach(function (name) {
      var row = table.insertRow();
      row.insertCell().textContent = name;
      row.insertCell().textContent = FS.stat(HOME + '/' + name).size + ' bytes';
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Export';
      button.dataset.save = name;
      button.addEventListener('click', function () { exportSave(name); });
      row.insertCell().appendChild(button);
    });
  }
  function exportSave(name) {
    var bytes = FS.readFile(HOME + '/' + name);
    var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    saveMessage(name + ' exported (' + bytes.length + ' bytes).');
  }
  // Each file is checked as a load checks a save, and joins the saved games
  // under its own name, which must be one the game can type: 1 to 8 letters
  // and digits, the first a letter, and .SAV. A save of that name is replaced
  // only when the player agrees.
  function importSaves(files) {
    if (!running) { saveMessage('The game is still loading.'); return; }
    var said = [];
    saveMessage('Importing...');
    var next = function (i) {
      if (i === files.length) {
        saveMessage(said.join('\n'));
        listSaves();
        flush();
        state.imports++;
        return;
      }
      importSave(files[i], function (text) { said.push(text); next(i + 1); });
    };
    next(0);
  }
  function importSave(file, done) {
    var match = /^([A-Za-z][A-Za-z0-9]{0,7})\.sav$/i.exec(file.name);
    if (!match) {
      done(file.name + ' is not imported: a saved game\'s name is 1 to 8 letters and digits, the first a letter, ' +
           'and .SAV.');
      return;
    }
    var name = match[1].toUpperCase() + '.SAV';
    if (file.size > IMPORT_MOST) {
      done(file.name + ' is not imported: it is ' + file.size + ' bytes long; a saved game has 992.');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var problem = withBytes(bytes, Module._velmoria_save_problem);
      if (problem) { done(file.name + ' is not imported: it ' + problem + '.'); return; }
      // The game finds its files whatever their case: a save of that name in
      // another case is the one replaced.
      var existing = saveNames().filter(function (n) { return n.toUpperCase() === name; })[0];
      if (existing && !window.confirm('Replace the saved game ' + existing + ' with ' + file.name + '?')) {
        done(file.name + ' is not imported: ' + existing + ' is kept.');
        return;
      }
      FS.writeFile(HOME + '/' + (existing || name), bytes);
      done(file.name + ' is imported as ' + (existing || name) + ': the game\'s Load lists it.');
    }).catch(function (error) {
      done(file.name + ' is not imported: it cannot be read (' + error + ').');
    });
  }

  // --- The number pad of touch screens: the digits, Enter, Esc, Backspace and
  // the space, each typed as the keyboard's key is. Shown when the screen is
  // touched or the device says it has touch; ?touch=1 or ?touch=0 decides.
  function showPad(shown) {
    state.touch = shown;
    el('pad').hidden = !shown;
    el('main').classList.toggle('with-pad', shown);
  }
  function watchPad() {
    var asked = query.get('touch');
    if (asked === '1' || asked === '0') {
      showPad(asked === '1');
    } else {
      showPad(navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches));
      window.addEventListener('touchstart', function () { if (!state.touch) showPad(true); }, { passive: true });
    }
    Array.prototype.forEach.call(el('pad').querySelectorAll('button'), function (button) {
      button.addEventListener('pointerdown', function (e) {
        e.preventDefault();  // no focus, no mouse press of its own
        window.dispatchEvent(new KeyboardEvent('keydown', {
          key: button.dataset.key, code: button.dataset.code, bubbles: true, cancelable: true }));
      });
    });
  }

  // --- Offline: a service worker keeps a copy of the page's files, so that
  // it loads and plays without the network after its first load.
  function watchOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) { state.offline = 'unavailable'; return; }
    state.offline = 'installing';
    navigator.serviceWorker.register('service_worker.js').catch(function (e) {
      state.offline = 'unavailable';
      console.warn('velmoria: the page cannot be kept for offline play (' + e + ')');
    });
    navigator.serviceWorker.ready.then(function () { state.offline = 'ready'; });
  }

  // The picture follows the room it has: the page's size, the header's lines.
  function watchRoom() {
    fit();
    if (window.ResizeObserver && el('box')) new ResizeObserver(fit).observe(el('box'));
    else window.addEventListener('resize', fit);
  }
  whenReady(function () {
    watchDialogs();
    watchPad();
    watchRoom();
    watchOffline();
  });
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
