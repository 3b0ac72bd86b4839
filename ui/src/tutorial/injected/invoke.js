// Sent by the tutorial server for an "invoke" request: calls a core command the way the user
// interface does and reports its result.
(async () => {
  let data;
  try {
    const result = await window.__tutorial_invoke(/*@TUTORIAL_COMMAND@*/, /*@TUTORIAL_ARGS@*/);
    data = JSON.stringify(result ?? { ok: true });
  } catch (e) {
    // A failed command rejects with its bare error text, which has no message: {}.
    data = JSON.stringify({ __error: e?.message });
  }
  await window.__tutorial_invoke("tutorial_bridge_result", { data });
})();
