// Sent by the tutorial server for a "query" request: reports where the first element that
// matches the selector lies in the viewport, in CSS pixels.
(async () => {
  let data;
  try {
    const element = document.querySelector(/*@TUTORIAL_SELECTOR@*/);
    if (!element) {
      data = JSON.stringify({ __error: "not found: " + /*@TUTORIAL_SELECTOR_TEXT@*/ });
    } else {
      const r = element.getBoundingClientRect();
      data = JSON.stringify({ x: r.x, y: r.y, width: r.width, height: r.height });
    }
  } catch (e) {
    data = JSON.stringify({ __error: e?.message });
  }
  await window.__tutorial_invoke("tutorial_bridge_result", { data });
})();
