// Runs the scripts the tutorial server sends, filled in the way the server fills them
// (string literals as JSON), against a real DOM.
import { afterEach, describe, expect, it } from "vitest";
import evalTemplate from "./injected/eval.js?raw";
import invokeTemplate from "./injected/invoke.js?raw";
import queryTemplate from "./injected/query.js?raw";

function fill(template: string, values: Record<string, string>): string {
  let out = template;
  for (const [key, value] of Object.entries(values)) out = out.split(`/*@${key}@*/`).join(value);
  return out;
}

// Runs a script and answers the data it reported through tutorial_bridge_result.
function run(script: string, commands: Record<string, (args: unknown) => unknown> = {}): Promise<string> {
  return new Promise((resolve, reject) => {
    window.__tutorial_invoke = async (command, args) => {
      if (command === "tutorial_bridge_result") {
        resolve((args as { data: string }).data);
        return null;
      }
      const handler = commands[command];
      if (!handler) throw `Command ${command} not found`;
      return handler(args);
    };
    try {
      (0, eval)(script);
    } catch (e) {
      reject(e);
    }
  });
}

const evalScript = (js: string) => fill(evalTemplate, { TUTORIAL_JS: js });
const queryScript = (selector: string) => {
  const literal = JSON.stringify(selector);
  return fill(queryTemplate, { TUTORIAL_SELECTOR: literal, TUTORIAL_SELECTOR_TEXT: JSON.stringify(literal) });
};
const invokeScript = (command: string, args: unknown) =>
  fill(invokeTemplate, { TUTORIAL_COMMAND: JSON.stringify(command), TUTORIAL_ARGS: JSON.stringify(args) });

afterEach(() => {
  delete window.__tutorial_invoke;
  document.body.innerHTML = "";
});

describe("eval script", () => {
  it.each([
    ["return 1+1", "2"],
    ["const a = [1];\nawait null;\nreturn { a }", '{"a":[1]}'],
    ["return undefined", "null"],
    ["document.title = 'x'", "null"],
    ["return () => 1", "null"],
    ["return 'a' // a trailing comment", '"a"'],
    ["throw new Error('boom')", '{"__error":"boom"}'],
    ["throw 'bare text'", "{}"],
    ["return await window.__tutorial_invoke('missing', {})", "{}"],
  ])("%j reports %s", async (js, data) => {
    expect(await run(evalScript(js))).toBe(data);
  });
});

describe("query script", () => {
  it("reports the element's rectangle", async () => {
    document.body.innerHTML = '<button data-testid="open-pdf">Open PDF</button>';
    const data = JSON.parse(await run(queryScript('[data-testid="open-pdf"]')));
    expect(Object.keys(data)).toEqual(["x", "y", "width", "height"]);
    for (const v of Object.values(data)) expect(typeof v).toBe("number");
  });

  it("names a missing selector as the literal it was given", async () => {
    const data = JSON.parse(await run(queryScript('[data-testid="none"]')));
    expect(data).toEqual({ __error: 'not found: "[data-testid=\\"none\\"]"' });
  });

  it("reports a selector the DOM rejects", async () => {
    const data = JSON.parse(await run(queryScript("[[")));
    expect(typeof data.__error).toBe("string");
    expect(data.__error).not.toBe("");
  });
});

describe("invoke script", () => {
  it.each<[string, object, () => unknown, string]>([
    ["get_stamps", {}, () => [{ id: "a" }], '[{"id":"a"}]'],
    ["save_field_values", { values: {} }, () => null, '{"ok":true}'],
    ["get_page", { path: "x" }, () => Promise.reject("Failed to open PDF: x"), "{}"],
  ])("%s reports %s", async (command, args, handler, data) => {
    expect(await run(invokeScript(command, args), { [command]: handler })).toBe(data);
  });

  it("passes the arguments through unchanged", async () => {
    let seen: unknown;
    await run(invokeScript("get_page", { path: "a \"b\".pdf", pageIndex: 0, scale: 1.5 }), {
      get_page: (args: unknown) => {
        seen = args;
        return null;
      },
    });
    expect(seen).toEqual({ path: 'a "b".pdf', pageIndex: 0, scale: 1.5 });
  });
});
