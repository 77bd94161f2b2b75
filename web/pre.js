// Runs inside brickvolley.js before the game starts (linked with --pre-js). The profile folder lives on
// the browser's IndexedDB: read in before main runs, copied back after each commit of the preferences.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = Module.bvProfileFolder;
  if (folder) {
    FS.mkdirTree(folder);
    var storage = null;
    try {
      storage = window.indexedDB;
    } catch (error) {
      // A page whose storage is blocked may throw for merely looking.
    }
    if (!storage) {
      // Without IndexedDB the game plays on in memory, and tells the player at its first save.
      Module.bvStorageMissing = true;
    } else {
      FS.mount(IDBFS, {}, folder);
      addRunDependency("bv-profile");
      FS.syncfs(true, function (error) {
        if (error) console.warn("brickvolley: the saved profile could not be read: " + error);
        removeRunDependency("bv-profile");
      });
    }
  }
  var script = Module.bvScript;
  if (script) {
    FS.mkdirTree("/scripts");
    FS.writeFile("/scripts/" + script.name, script.text);
  }
});

// One copy to IndexedDB at a time; commits made while one runs are taken by one more copy after it.
(function () {
  var copying = false;
  var again = false;
  var failing = false;
  Module.bvSyncs = 0;
  function tell(saving, problem) {
    Module.ccall("brickvolley_storage", null, ["number", "string"], [saving ? 1 : 0, problem]);
  }
  Module.bvSyncProfile = function () {
    if (!Module.bvProfileFolder) return;
    if (Module.bvStorageMissing) {
      if (!failing) {
        failing = true;
        tell(false, "this browser keeps no storage for the page");
      }
      return;
    }
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) {
        console.warn("brickvolley: the profile could not be saved to the browser: " + error);
        // Told once when saving stops, and once when it works again.
        if (!failing) {
          failing = true;
          tell(false, "the browser refused to store it");
        }
      } else {
        Module.bvSyncs += 1;
        if (failing) {
          failing = false;
          tell(true, "");
        }
      }
      if (again) {
        again = false;
        Module.bvSyncProfile();
      }
    });
  };
  Module.bvSyncPending = function () {
    return copying || again;
  };
})();
