// The page around the game: the query as the host's options, the event log
// on the console and as a download, the browser's back button and the page's
// visibility for the game, sound after the first gesture, one tab at a time.
(function () {
  'use strict';
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var query = new URLSearchParams(location.search);
  var eventLog = [];
  // Milliseconds from navigation to the game's first frame and to the menu.
  var times = window.gunsimTimes = {};

  // As text: what is said may hold the query's own words (a script's name).
  function say(text) { status.textContent = text; }

  // Every run that ends, well or not, offers its whole log, the lines of
  // its end included; the link is made again when more lines came since.
  function offerLog() {
    var old = document.getElementById('event-log');
    if (old) URL.revokeObjectURL(old.href);
    var blob = new Blob([eventLog.join('\n') + (eventLog.length ? '\n' : '')], { type: 'application/x-ndjson' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'events.jsonl';
    link.id = 'event-log';
    link.textContent = 'the event log';
    return link;
  }

  function argumentsFromQuery() {
    var args = ['--event-log', '-'];
    var map = { seed: '--random-seed', 'app-version': '--app-version', size: '--size', 'package': '--package' };
    Object.keys(map).forEach(function (name) {
      if (query.has(name)) args.push(map[name], query.get(name));
    });
    if (query.has('script')) args.push('--script', '/script/' + query.get('script').split('/').pop());
    return args;
  }

  // Sound may start only after a gesture; SDL made the context suspended.
  // Not every event of one lets it out: a touch does as it ends, not as it
  // starts, and Escape never does. And SDL makes the context at the first
  // sound, which may come after the first gesture. So each gesture tries
  // until the context runs, and only its resumption is said, once.
  function resumeSoundAtFirstGesture() {
    var kinds = ['pointerdown', 'pointerup', 'mousedown', 'touchend', 'keydown'];
    var said = false;
    function stopListening() {
      kinds.forEach(function (kind) { window.removeEventListener(kind, resume, true); });
    }
    function resume() {
      var context = Module.SDL2 && Module.SDL2.audioContext;
      if (!context) return;
      if (context.state !== 'suspended') {
        stopListening();
        return;
      }
      context.resume().then(function () {
        if (said || context.state !== 'running') return;
        said = true;
        stopListening();
        console.info('gunsim: sound: the audio context resumed at the first gesture');
      });
    }
    kinds.forEach(function (kind) { window.addEventListener(kind, resume, true); });
  }

  // One entry of our own in the history once the game can take the back
  // key (its first frame): the back button then comes to the game as the
  // phone's back key, and the entry is put back for the next one. Until
  // then there is none, so a back while the game loads leaves the page as
  // it leaves any page still loading, rather than taking the entry away
  // unseen and with it the back key of the game that then comes.
  var backEntry = false;
  function holdBackButton() {
    if (backEntry) return;
    backEntry = true;
    history.pushState({ gunsim: true }, '');
  }

  function onBackButton() {
    if (!backEntry) return;
    if (Module.calledRun && Module._gunsim_running()) {
      Module._gunsim_page_back();
      history.pushState({ gunsim: true }, '');
    } else {
      backEntry = false;
    }
  }

  // SDL sizes the canvas to the window at the window's resize events; a new
  // pixel ratio alone (the page moved to a screen of another density) is no
  // resize to every browser, nor always a change of the resolution's media
  // query (not under the developer tools' emulation), so each animation
  // frame looks, and a new ratio is made a resize.
  function watchPixelRatio() {
    var ratio = window.devicePixelRatio;
    (function look() {
      if (window.devicePixelRatio !== ratio) {
        ratio = window.devicePixelRatio;
        window.dispatchEvent(new Event('resize'));
      }
      requestAnimationFrame(look);
    })();
  }

  function hookPage() {
    document.addEventListener('visibilitychange', function () {
      if (!Module.calledRun) return;
      Module._gunsim_page_hidden(document.hidden ? 1 : 0);
      if (document.hidden) Module.gunsimSaveNow('hidden');
    });
    window.addEventListener('pagehide', function () { if (Module.gunsimSaveNow) Module.gunsimSaveNow('unload'); });
    window.addEventListener('popstate', onBackButton);
    watchPixelRatio();
    resumeSoundAtFirstGesture();
  }

  // The status line at a run's end says how it ended, beside its log.
  var failure = null;
  function sayEnded() {
    say(failure === null ? 'The game has ended. ' : 'The game could not go on: ' + failure.replace(/\.$/, '') + '. ');
    status.appendChild(offerLog());
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: argumentsFromQuery(),
    // Each event-log line is one console line of its JSON.
    print: function (line) {
      if (times.menu === undefined && line.indexOf('"type":"scene"') > 0 && line.indexOf('"top":"ChooseGunType"') > 0) {
        times.menu = performance.now();
      }
      eventLog.push(line);
      console.log(line);
    },
    printErr: function (line) { console.warn(line); },
    preRun: [],
    gunsimFirstFrame: function () {
      times.firstFrame = performance.now();
      say('');
      holdBackButton();
    },
    gunsimBridgeEvent: function (json) {
      var event = JSON.parse(json);
      // A page may vibrate only once the player has touched it; before, the
      // browser refuses and says so on the console.
      var touched = !navigator.userActivation || navigator.userActivation.hasBeenActive;
      if (event.type === 'vibrate' && touched && typeof navigator.vibrate === 'function') navigator.vibrate(event.length);
    },
    gunsimEnded: function () {
      sayEnded();
      window.gunsimDone = true;
    },
    // A launch refused, or a run that failed part way: then (or at once,
    // for a refusal) the game is taken down, its closing lines logged.
    gunsimFailed: function (what) {
      window.gunsimFailure = what;
      failure = what;
      sayEnded();
    },
    eventLog: eventLog,
  };
  window.gunsimEventLog = function () { return eventLog.slice(); };

  function fetchScript() {
    if (!query.has('script')) return Promise.resolve(null);
    var file = query.get('script');
    return fetch(file).then(function (response) {
      if (!response.ok) throw new Error('cannot read the script ' + file + ': ' + response.status);
      return response.text();
    });
  }

  function start() {
    fetchScript().then(function (text) {
      if (text !== null) {
        Module.preRun.push(function () {
          Module.FS.mkdir('/script');
          Module.FS.writeFile(Module.arguments[Module.arguments.indexOf('--script') + 1], text);
        });
      }
      hookPage();
      var game = document.createElement('script');
      game.src = 'gunsim.js';
      document.body.appendChild(game);
    }).catch(function (error) { say(String(error.message || error)); console.error('gunsim: ' + error); });
  }

  // Two tabs share one settings store, as two games would share a data
  // folder: the second waits, saying so, until the first is closed.
  if (navigator.locks) {
    navigator.locks.request('gunsim-settings', { ifAvailable: true }, function (lock) {
      if (lock) {
        start();
        return new Promise(function () {});
      }
      say('The game is open in another tab of this browser. It starts here once that tab is closed.');
      return navigator.locks.request('gunsim-settings', function () {
        say('Loading…');
        start();
        return new Promise(function () {});
      });
    });
  } else {
    start();
  }
})();
