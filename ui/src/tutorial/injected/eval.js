// Sent by the tutorial server for an "eval" request. The client's text becomes the body of an
// async function; its value is reported once through tutorial_bridge_result.
(async () => {
  let data;
  try {
    const value = await (async () => {
/*@TUTORIAL_JS@*/
    })();
    // A function or symbol value has no JSON form either; report null for those too.
    data = JSON.stringify(value ?? null) ?? "null";
  } catch (e) {
    // A thrown value without a message (a core command's error text) reports {}.
    data = JSON.stringify({ __error: e?.message });
  }
  await window.__tutorial_invoke("tutorial_bridge_result", { data });
})();
