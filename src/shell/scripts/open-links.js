// Hands link clicks to the system browser through the opener service instead of letting
// the web view navigate away from the application. Injected into every page by the shell.
(function () {
  "use strict";
  if (window.__tavrelOpenLinks) return;
  window.__tavrelOpenLinks = true;

  var OPENABLE = ["http:", "https:", "mailto:", "tel:"];

  function openUrl(url) {
    var message = JSON.stringify({ cmd: "plugin:opener|open_url", args: { url: url } });
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.tavrel) return handlers.tavrel.postMessage(message);
    return fetch("/ipc", { method: "POST", headers: { "Content-Type": "application/json" }, body: message });
  }

  // Bubble phase on window: every handler of the page has run, so a cancelled click is
  // recognisable by defaultPrevented.
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] && path[i].tagName === "A" && path[i].hasAttribute("href")) {
        link = path[i];
        break;
      }
    }
    if (!link || !link.href) return;
    if (!(link.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    var url;
    try {
      url = new URL(link.href, window.location.href);
    } catch (e) {
      return;
    }
    if (OPENABLE.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    openUrl(url.href);
  });
})();
