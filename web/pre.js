// The page's part of the game, run inside the program's loader before main:
// the saved state in the browser's persistent storage, the service
// addresses of the page's own origin, and the program's arguments.
Module["arguments"] = ["--data-dir", "/data"];
// Options of the program's own may come in the page's query too ("arg",
// once for each word: ?arg=--seats&arg=3).
new URLSearchParams(location.search).getAll("arg").forEach(function (word) {
  Module["arguments"].push(word);
});
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  // The data folder lives in IndexedDB. It is read in before the program
  // starts, and written back after each change (the program calls
  // rummyPersist) and when the page is hidden or closed.
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("rummy-saved-state");
  FS.syncfs(true, function (err) {
    if (err) console.warn("rummy: the saved state could not be read from the browser's storage: " + err);
    removeRunDependency("rummy-saved-state");
  });

  let running = false;
  let again = false;
  const persist = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) {
        // A file that went away while it was copied (a journal) fails the
        // copy: it is tried again shortly.
        console.warn("rummy: the saved state could not be written to the browser's storage: " + err);
        setTimeout(persist, 200);
      }
      if (again) {
        again = false;
        persist();
      }
      if (Module["onPersisted"]) Module["onPersisted"](!err);
    });
  };
  Module["rummyPersist"] = persist;
  addEventListener("pagehide", persist);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") persist();
  });

  // The services of the page's own origin (rummy-server serves the page):
  // the records, the more-games list, the probe and the social service.
  const origin = location.origin;
  // The page is the display.
  ENV["SDL_VIDEODRIVER"] = "emscripten";
  ENV["RUMMY_BACKEND_URL"] = origin;
  ENV["RUMMY_MORE_GAMES_URL"] = origin + "/moregames.json";
  ENV["RUMMY_PROBE_URL"] = origin + "/";
  ENV["RUMMY_SOCIAL_URL"] = origin + "/social";
  // Settings of the game's own (RUMMY_...) may come in the page's query.
  new URLSearchParams(location.search).forEach(function (value, name) {
    if (/^RUMMY_[A-Z0-9_]+$/.test(name)) ENV[name] = value;
  });
});
