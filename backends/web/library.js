// The program's side of the page: showing the picture, the waits that hand
// control back to the browser (ASYNCIFY imports), notes and the pointer.
// The page (backends/web/page/) answers them through Module.rokuro.
mergeInto(LibraryManager.library, {
  rokuro_show: function (rgba) {
    Module.rokuro.show(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4));
  },

  rokuro_pointer_visible: function (visible) {
    Module.rokuro.pointerVisible(visible !== 0);
  },

  // Sleeps until an input event or the timeout; `settled`: the picture on
  // the canvas is the program's latest (the page's tests wait for that).
  rokuro_wait: function (timeoutMs, settled) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.rokuro.sleep(timeoutMs, settled !== 0, true, wakeUp);
    });
  },

  rokuro_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.rokuro.sleep(ms, false, false, wakeUp);
    });
  },

  rokuro_tone: function (frequency, soundSeconds, totalSeconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.rokuro.tone(frequency, soundSeconds);
      Module.rokuro.sleep(totalSeconds * 1000, false, false, wakeUp);
    });
  },

  rokuro_poll: function () {
    Module.rokuro.poll();
  },

  rokuro_directory: function (hostPath) {
    Module.rokuro.directory(UTF8ToString(hostPath));
  },

  rokuro_line_input: function (reading, number, room, prompt) {
    Module.rokuro.lineInput(reading !== 0, number !== 0, room, UTF8ToString(prompt));
  },

  rokuro_screen_keys: function (json) {
    Module.rokuro.screenKeys(JSON.parse(UTF8ToString(json)));
  },
});
