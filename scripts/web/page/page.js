// The page around the engine: its arguments from the query string, the game folder at /game (the
// executable's folder, as on the desktop), saves kept in the browser's storage (IndexedDB) across
// reloads, and the engine's logs copied line by line to the console.
//   index.html?--scale=2              engine arguments, one per '&'
//   index.html?replay=Tests/x.rec     plays a recording from the game folder
'use strict';
var GAME = '/game';
var SAVES = '/saves';

function pageArguments() {
  var args = [], env = {};
  var query = location.search.replace(/^\?/, '');
  if (query) {
    query.split('&').forEach(function (item) {
      var text = decodeURIComponent(item.replace(/\+/g, ' '));
      if (/^replay=/.test(text)) env.TOVIK_REPLAY = GAME + '/' + text.slice(7).replace(/^\/+/, '');
      else if (text) args.push(text);
    });
  }
  return { args: args, env: env };
}

// Files under /game that the game wrote: everything but the logs, which the console has.
function walk(path, found) {
  var names;
  try { names = FS.readdir(path); } catch (e) { return found; }
  names.forEach(function (name) {
    if (name === '.' || name === '..') return;
    var full = path + '/' + name;
    var st = FS.stat(full);
    if (FS.isDir(st.mode)) walk(full, found);
    else if (FS.isFile(st.mode)) found[full] = st.mtime.getTime() + ':' + st.size;
  });
  return found;
}
function mkdirs(path) {
  var parts = path.split('/'), at = '';
  for (var i = 1; i < parts.length; i++) {
    at += '/' + parts[i];
    try { FS.mkdir(at); } catch (e) { /* exists */ }
  }
}
function dirname(path) { return path.replace(/\/[^/]*$/, ''); }
function isLog(path) { return path.indexOf(GAME + '/Logs/') === 0; }

// The saves mirror the game folder's written files: after the start-up they are copied over the
// packed ones; then every change the game makes is copied to /saves (or removed there) and
// written to IndexedDB. The game writes only while it runs, and the page only while the game
// waits, so a file is never taken half-written; a save that fails to reach the storage leaves
// the previous one there.
var Saves = {
  known: {}, syncing: false, again: false, ready: false,
  restore: function (done) {
    mkdirs(SAVES);
    FS.mount(IDBFS, {}, SAVES);
    FS.syncfs(true, function (error) {
      if (error) console.log('The saved files could not be read: ' + error);
      var saved = walk(SAVES, {});
      Object.keys(saved).forEach(function (path) {
        var target = GAME + path.slice(SAVES.length);
        mkdirs(dirname(target));
        FS.writeFile(target, FS.readFile(path));
      });
      Saves.known = walk(GAME, {});
      Saves.ready = true;
      done();
    });
  },
  check: function () {
    if (!Saves.ready) return;
    var now = walk(GAME, {}), changed = false;
    Object.keys(now).forEach(function (path) {
      if (isLog(path) || Saves.known[path] === now[path]) return;
      var target = SAVES + path.slice(GAME.length);
      mkdirs(dirname(target));
      FS.writeFile(target, FS.readFile(path));
      changed = true;
    });
    Object.keys(Saves.known).forEach(function (path) {
      if (isLog(path) || path in now) return;
      try { FS.unlink(SAVES + path.slice(GAME.length)); changed = true; } catch (e) { /* never saved */ }
    });
    Saves.known = now;
    if (changed) Saves.flush();
  },
  flush: function () {
    if (Saves.syncing) { Saves.again = true; return; }
    Saves.syncing = true;
    FS.syncfs(false, function (error) {
      Saves.syncing = false;
      if (error) console.log('The saved files could not be stored: ' + error);
      else if (window.tovikSaved !== undefined) window.tovikSaved++;
      if (Saves.again) { Saves.again = false; Saves.flush(); }
    });
  }
};
window.tovikSaved = 0;

// Each log's new complete lines to the console: Script.log's as they are, the others after
// their file's name.
var Logs = {
  read: {}, partial: {},
  pump: function () {
    var names;
    try { names = FS.readdir(GAME + '/Logs'); } catch (e) { return; }
    names.forEach(function (name) {
      if (!/\.log$/.test(name)) return;
      var path = GAME + '/Logs/' + name, size;
      try { size = FS.stat(path).size; } catch (e) { return; }
      var from = Logs.read[name] || 0;
      if (size < from) from = 0;   // a new run's log
      if (size === from) return;
      var stream = FS.open(path, 'r'), bytes = new Uint8Array(size - from);
      FS.read(stream, bytes, 0, bytes.length, from);
      FS.close(stream);
      Logs.read[name] = size;
      var text = (Logs.partial[name] || '') + new TextDecoder().decode(bytes);
      var lines = text.split('\n');
      Logs.partial[name] = lines.pop();
      lines.forEach(function (line) {
        line = line.replace(/\r$/, '');
        console.log(name === 'Script.log' ? line : '[' + name + '] ' + line);
      });
    });
  }
};

var started = pageArguments();
var Module = {
  canvas: document.getElementById('canvas'),
  thisProgram: GAME + '/tovik',
  print: function (text) { console.log(text); },
  printErr: function (text) { console.error(text); },
  preRun: [function () {
    Object.keys(started.env).forEach(function (name) { ENV[name] = started.env[name]; });
    ENV.TOVIK_NO_MESSAGE_BOX = '1';
  }],
  onRuntimeInitialized: function () {
    // emscripten's C library starts with a umask of 0777, which leaves every file the engine
    // makes with no permissions at all; a desktop process starts with 022.
    Module._umask(0o022);
    mkdirs(GAME + '/Logs');
    Saves.restore(function () {
      document.getElementById('status').remove();
      Module.canvas.focus();
      setInterval(function () { Logs.pump(); }, 50);
      setInterval(function () { Saves.check(); }, 500);
      console.log('engine starting ' + Math.round(performance.now()) + ' ms');
      Module.callMain(started.args);
    });
  },
  onExit: function (code) {
    Logs.pump();
    Saves.check();
    window.tovikExitCode = code;
    console.log('engine exited with code ' + code);
  },
  onAbort: function (what) { console.error('engine aborted: ' + what); }
};
window.addEventListener('pagehide', function () { Logs.pump(); Saves.check(); });
