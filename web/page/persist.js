// Runs inside the game's module, before main: the settings store's folder
// on IndexedDB, read back before the game starts and written out at the end
// of the frame in which the store changed, and when the page is hidden or
// left. The writing is this file's own, in IDBFS's format: IDBFS's own sync
// first reads the whole remote side back, which takes a tenth of a second
// or more, long enough for a reload to cut it short; here the changed files
// go into one transaction made at once.
(function () {
  var FOLDER = '/persist';
  var dirty = false;
  var removed = {};  // paths unlinked since the last save
  var db = null;     // open once the saved folder has been read

  function underFolder(node) {
    return node && node.mount && node.mount.mountpoint === FOLDER;
  }

  function save(why) {
    if (db === null) return;
    dirty = false;
    var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    FS.readdir(FOLDER).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = FOLDER + '/' + name;
      delete removed[path];
      IDBFS.loadLocalEntry(path, function (err, entry) {
        if (err) throw err;
        store.put(entry, path);
      });
    });
    Object.keys(removed).forEach(function (path) { store.delete(path); });
    removed = {};
    // Nothing more goes into it: the browser may commit at once.
    if (transaction.commit) transaction.commit();
    var through = Module.gunsimFrames || 0;
    transaction.oncomplete = function () {
      // The frames whose changes are now in IndexedDB (tests wait on it).
      Module.gunsimSavedThrough = Math.max(Module.gunsimSavedThrough || 0, through);
    };
    transaction.onerror = function (event) {
      console.error('gunsim: the settings could not be saved (' + why + '): ' + transaction.error);
      event.preventDefault();
      dirty = true;  // tried again after the next frame
    };
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(FOLDER);
    FS.mount(IDBFS, {}, FOLDER);
    FS.mkdir('/screenshots');
    // Every write into the folder marks it: SQLite writes the database and
    // its journal and deletes them through these. MEMFS copies its
    // operations into per-kind tables when it makes its first node, so those
    // are where the files' streams and the folders' nodes find them.
    function marking(table, name, onCall) {
      var original = table[name];
      table[name] = function () {
        onCall.apply(null, arguments);
        return original.apply(this, arguments);
      };
    }
    var tables = MEMFS.ops_table;
    marking(tables.file.stream, 'write', function (stream) { if (underFolder(stream.node)) dirty = true; });
    marking(tables.dir.node, 'unlink', function (parent, name) {
      if (underFolder(parent)) {
        removed[FOLDER + '/' + name] = true;
        dirty = true;
      }
    });
    marking(tables.dir.node, 'rename', function (node, newDir, newName) {
      if (underFolder(node)) {
        removed[FOLDER + '/' + node.name] = true;
        dirty = true;
      }
    });
    addRunDependency('gunsim-persist');
    FS.syncfs(true, function (err) {
      if (err) console.error('gunsim: the saved settings could not be read: ' + err);
      IDBFS.getDB(FOLDER, function (err, opened) {
        if (err) console.error('gunsim: the settings cannot be saved: ' + err);
        db = opened || null;
        removeRunDependency('gunsim-persist');
      });
    });
  });

  Module.gunsimFrameDone = function () {
    Module.gunsimFrames = (Module.gunsimFrames || 0) + 1;
    if (Module.gunsimFrameTimes) Module.gunsimFrameTimes.push(performance.now());  // set by a measuring run
    if (Module.gunsimFirstFrame) {
      Module.gunsimFirstFrame();
      Module.gunsimFirstFrame = null;
    }
    if (dirty) save('a frame');
  };
  // Hidden or leaving: whatever changed goes out now.
  Module.gunsimSaveNow = function (why) { if (dirty) save(why); };
})();
