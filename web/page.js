// The page around the game: checks that the browser can run it, turns the address's query into the
// game's command line, shows the loading bar, and passes the back gesture and the first touch on.
//   index.html                    play, saved in the browser (profile "default")
//   index.html?profile=NAME       play on a profile of its own
//   index.html?script=FILE        run an input script served beside the page; each dump is printed to
//                                 the console as "BV-DUMP <json>", and "BV-END <code>" ends the run
//   &seed=N                       the seed of the game's random generator
//   &feed=URL                     the cross-promotion feed's address (http or https)
(function () {
  "use strict";
  var query = new URLSearchParams(window.location.search);
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var fill = document.getElementById("loading-fill");
  var loadingText = document.getElementById("loading-text");
  var message = document.getElementById("message");

  function fail(text) {
    loading.hidden = true;
    message.textContent = text;
    message.hidden = false;
    console.error("brickvolley: " + text);
  }

  function webGlWorks() {
    try {
      var probe = document.createElement("canvas");
      return !!(probe.getContext("webgl2") || probe.getContext("webgl"));
    } catch (error) {
      return false;
    }
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("This browser cannot run Brickvolley: it has no WebAssembly. Try a current Firefox, Chromium, Chrome, Edge or Safari.");
    return;
  }
  if (!webGlWorks()) {
    fail("This browser cannot draw Brickvolley: WebGL is switched off or missing. Turn on hardware acceleration, or try another browser.");
    return;
  }

  // Names only: a profile or script name never reaches a path with folders in it.
  var namePattern = /^[A-Za-z0-9_-]{1,40}$/;
  var scriptPattern = /^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,79}$/;
  var profile = query.get("profile");
  var scriptName = query.get("script");
  var seed = query.get("seed");
  var feed = query.get("feed");
  if (profile !== null && !namePattern.test(profile)) {
    fail("The profile name must be 1 to 40 letters, digits, - or _.");
    return;
  }
  if (scriptName !== null && (!scriptPattern.test(scriptName) || scriptName.indexOf("..") >= 0)) {
    fail("The script must be a file name beside the page (letters, digits, ., - or _).");
    return;
  }
  if (seed !== null && !/^[0-9]{1,10}$/.test(seed)) {
    fail("The seed must be a whole number.");
    return;
  }

  if (feed !== null && !/^https?:\/\/[^\s]+$/i.test(feed)) {
    fail("The feed must be an http:// or https:// address.");
    return;
  }

  var args = [];
  if (seed !== null) args.push("--seed", seed);
  if (feed !== null) args.push("--feed", feed);
  // A script keeps its preferences in memory unless a profile is named, as on the desktop; play always saves.
  if (profile !== null || scriptName === null) {
    var folder = "/profiles/" + (profile || "default");
    args.push("--profile", folder);
  }
  args.push(scriptName !== null ? "script" : "play");
  if (scriptName !== null) args.push("/scripts/" + scriptName);

  var firstFrameAt = null;
  var frameCosts = null;
  var Module = {
    canvas: canvas,
    arguments: args,
    bvProfileFolder: folder || null,
    print: function (line) {
      // A script's standard output carries its dumps only.
      console.log(scriptName !== null ? "BV-DUMP " + line : line);
    },
    printErr: function (line) {
      console.warn(line);
    },
    setStatus: function (text) {
      var progress = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (progress) {
        var share = Math.round((100 * Number(progress[1])) / Math.max(1, Number(progress[2])));
        fill.style.width = share + "%";
        loading.setAttribute("aria-valuenow", String(share));
        loadingText.textContent = "Loading… " + share + "%";
      } else if (text) {
        loadingText.textContent = text.replace(/\.\.\./g, "…");
      }
    },
    onRuntimeInitialized: function () {
      fill.style.width = "100%";
    },
    onAbort: function (what) {
      fail("Brickvolley stopped with an error: " + what + ". Reloading the page starts it again; your progress is kept.");
    },
    bvFrameDone: function (frame, milliseconds) {
      if (frame === 1) {
        firstFrameAt = performance.now();
        loading.hidden = true;
        canvas.focus();
      }
      if (frameCosts) frameCosts.push(milliseconds);
    },
    bvRunEnded: function (code) {
      console.log("BV-END " + code);
      if (scriptName === null) {
        loading.hidden = true;
        message.textContent = code === 0 ? "Brickvolley was closed. Reload the page to play again."
                                         : "Brickvolley ended (code " + code + "). Reload the page to play again.";
        message.hidden = false;
      }
    },
  };
  window.Module = Module;
  // For the page's own tests and measurements: when the first frame was drawn, and each frame's cost.
  window.brickvolleyPage = {
    firstFrameAt: function () { return firstFrameAt; },
    recordFrames: function () { frameCosts = []; },
    frameCosts: function () { return frameCosts || []; },
    saved: function () { return !(Module.bvSyncPending && Module.bvSyncPending()) && (Module.bvSyncs || 0) > 0; },
  };

  // The browser's back gesture is the game's back key: one history entry is kept in hand for it.
  if (scriptName === null) {
    history.replaceState({ brickvolley: "base" }, "");
    history.pushState({ brickvolley: "game" }, "");
    window.addEventListener("popstate", function () {
      if (Module._brickvolley_back) Module._brickvolley_back();
      history.pushState({ brickvolley: "game" }, "");
    });
  }

  // Browsers keep sound off until the player touches the page or presses a key: SDL resumes it then.

  function start() {
    var script = document.createElement("script");
    script.src = "brickvolley.js";
    script.onerror = function () {
      fail("The game's files could not be loaded. Check the connection and reload the page.");
    };
    document.body.appendChild(script);
  }

  // One profile, one game, as on the desktop: two tabs on one profile would each save over the other's
  // progress, so a second one is told and waits. The lock goes with the page.
  function startOwningProfile() {
    if (!folder || !navigator.locks) {
      start();
      return;
    }
    navigator.locks.request("brickvolley" + folder, { ifAvailable: true }, function (lock) {
      if (!lock) {
        fail("Brickvolley is already open on this profile in another tab or window. Close it there, then reload this page.");
        return undefined;
      }
      start();
      return new Promise(function () {});
    });
  }

  if (scriptName === null) {
    startOwningProfile();
  } else {
    fetch(scriptName, { cache: "no-store" })
      .then(function (answer) {
        if (!answer.ok) throw new Error("HTTP status " + answer.status);
        return answer.text();
      })
      .then(function (text) {
        Module.bvScript = { name: scriptName, text: text };
        startOwningProfile();
      })
      .catch(function (error) {
        console.log("BV-END 1");
        fail("The script " + scriptName + " could not be loaded: " + error.message);
      });
  }
})();
