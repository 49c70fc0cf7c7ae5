// Runs inside the game's module, before main: the settings store's folder
// on IndexedDB, read back before the game starts and written out by the end
// of the frame in which the store changed, or the next one.
(function () {
  var FOLDER = '/persist';
  var dirty = false;
  var syncing = false;

  function underFolder(node) {
    return node && node.mount && node.mount.mountpoint === FOLDER;
  }

  function sync(why) {
    if (syncing) {
      dirty = true;  // the one in flight may have missed it: another follows
      return;
    }
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('gunsim: the settings could not be saved (' + why + '): ' + err);
      if (dirty) sync(why);
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(FOLDER);
    FS.mount(IDBFS, {}, FOLDER);
    FS.mkdir('/screenshots');
    // Every write into the folder marks it: SQLite writes the database, its
    // journal and their deletion through these. MEMFS copies its operations
    // into per-kind tables when it makes its first node, so those are where
    // the files' streams and the folders' nodes find them.
    function marking(table, name, nodeOf) {
      var original = table[name];
      table[name] = function () {
        if (underFolder(nodeOf.apply(null, arguments))) dirty = true;
        return original.apply(this, arguments);
      };
    }
    var tables = MEMFS.ops_table;
    marking(tables.file.stream, 'write', function (stream) { return stream.node; });
    marking(tables.dir.node, 'unlink', function (parent) { return parent; });
    marking(tables.dir.node, 'rename', function (oldNode) { return oldNode; });
    addRunDependency('gunsim-persist');
    FS.syncfs(true, function (err) {
      if (err) console.error('gunsim: the saved settings could not be read: ' + err);
      removeRunDependency('gunsim-persist');
    });
  });

  Module.gunsimFrameDone = function () {
    Module.gunsimFrames = (Module.gunsimFrames || 0) + 1;
    if (Module.gunsimFrameTimes) Module.gunsimFrameTimes.push(performance.now());  // set by a measuring run
    if (Module.gunsimFirstFrame) {
      Module.gunsimFirstFrame();
      Module.gunsimFirstFrame = null;
    }
    if (dirty) sync('a frame');
  };
  // Hidden or leaving: whatever is in memory goes out now.
  Module.gunsimSaveNow = function (why) { sync(why); };
})();
