import { describe, expect, it } from "vitest";
import { compareVersions } from "./versions";

describe("compareVersions", () => {
  it.each([
    ["0.6.20", "0.6.15", 1],
    ["0.6.9", "0.6.15", -1],
    ["1.10", "1.9", 1],
    ["1.2", "1.2.0", 0],
    ["1.2.0.0", "1.2", 0],
    ["2", "1.99.99", 1],
    ["1.x.3", "1.0.3", 0], // a part that is not a number counts as 0
    ["", "0", 0],
    ["0.7.0-beta", "0.7.0", 0],
  ])("%s against %s has the sign of %d", (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });

  it("answers the difference of the first differing parts", () => {
    expect(compareVersions("0.6.20", "0.6.15")).toBe(5);
    expect(compareVersions("1.2", "3.0")).toBe(-2);
  });
});
