// The game's data folder in the browser: an IndexedDB-backed folder (IDBFS) at /data, loaded before
// main() runs and copied back after writes. The game asks for a copy (Module.flRequestSync) from the
// frame after preferences or a save file changed (engine/backend/web/WebPage.cpp).
Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function () {
  var dir = '/data';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('flightlines-storage');
  FS.syncfs(true, function (error) {
    // Without stored data the game starts afresh; it still runs.
    if (error) Module['printErr']('[warn] stored data could not be loaded: ' + error);
    removeRunDependency('flightlines-storage');
  });
});

(function () {
  // One copy at a time; requests that come meanwhile join into one more copy after it.
  var running = false;
  var again = false;
  Module['flSyncsDone'] = 0;
  Module['flRequestSync'] = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) Module['printErr']('[error] progress could not be stored in the browser: ' + error);
      else Module['flSyncsDone']++;
      if (again) {
        again = false;
        Module['flRequestSync']();
      }
    });
  };
  // True when every write so far has been copied to the browser's storage.
  Module['flStorageIdle'] = function () { return !running && !again; };
})();
