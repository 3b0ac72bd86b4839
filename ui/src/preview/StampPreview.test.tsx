import { describe, expect, it } from "vitest";
import { renderToStaticMarkup } from "react-dom/server";
import type { StampElement } from "../model/types";
import { StampPreview } from "./StampPreview";
import { previewFrame, textAnchor, textFace } from "./previewGeometry";

function render(props: Parameters<typeof StampPreview>[0]): SVGSVGElement {
  const host = document.createElement("div");
  host.innerHTML = renderToStaticMarkup(<StampPreview {...props} />);
  return host.querySelector("svg")!;
}

describe("previewFrame", () => {
  it.each([
    // [w, h, rotation, W, H]
    [200, 80, undefined, 200, 80],
    [200, 80, 0, 200, 80],
    [200, 80, 90, 80, 200],
    [200, 80, 180, 200, 80],
    // 45°: (200 + 80) × √½ = 197.99
    [200, 80, 45, 197.99, 197.99],
    [200, 80, -30, 200 * Math.cos(Math.PI / 6) + 40, 100 + 80 * Math.cos(Math.PI / 6)],
    [200, 80, 30, 200 * Math.cos(Math.PI / 6) + 40, 100 + 80 * Math.cos(Math.PI / 6)],
  ])("%s × %s turned %s → %s × %s, centred", (w, h, r, W, H) => {
    const f = previewFrame(w, h, r);
    expect(f.width).toBeCloseTo(W, 2);
    expect(f.height).toBeCloseTo(H, 2);
    expect(f.originX).toBeCloseTo((w - W) / 2, 2);
    expect(f.originY).toBeCloseTo((h - H) / 2, 2);
  });
});

describe("text faces", () => {
  it.each([
    [undefined, "Helvetica, Arial, sans-serif", "normal", "normal"],
    ["Helvetica-Bold", "Helvetica, Arial, sans-serif", "bold", "normal"],
    ["Poppins-Bold", "'Poppins', Helvetica, Arial, sans-serif", "bold", "normal"],
    ["Courier-BoldOblique", "Courier, monospace", "bold", "italic"],
    ["Times-Italic", "Times New Roman, serif", "normal", "italic"],
    ["Comic Sans", "Helvetica, Arial, sans-serif", "normal", "normal"],
  ])("%s → %s %s %s", (name, family, weight, style) => {
    expect(textFace(name)).toEqual({ fontFamily: family, fontWeight: weight, fontStyle: style });
  });

  it.each([
    ["center", "middle"],
    ["right", "end"],
    ["left", "start"],
    [null, "start"],
  ])("align %s anchors %s", (align, anchor) => expect(textAnchor(align)).toBe(anchor));
});

describe("StampPreview", () => {
  const elements = [
    { type: "rect", x: 0, y: 0, w: 200, h: 80, stroke: "#f00", cornerRadius: 4 },
    { type: "hexagon", x: 1 } as unknown as StampElement,
    { type: "text", x: 100, y: 10, content: "{{name}} {{date}}", align: "center", rotation: 15 },
    { type: "ellipse", cx: 50, cy: 40, rx: 10, ry: 5, opacity: 0.5, rotation: 30 },
  ] as StampElement[];

  it("sizes the SVG by scale, fills placeholders and skips unknown element types", () => {
    const svg = render({
      elements,
      width: 200,
      height: 80,
      fields: { date: "1/2/2025" },
      templateName: "PAID",
      scale: 2,
    });
    expect(svg.getAttribute("width")).toBe("400");
    expect(svg.getAttribute("height")).toBe("160");
    expect(svg.getAttribute("viewBox")).toBe("0 0 200 80");
    const g = svg.querySelector("g")!;
    expect(g.getAttribute("transform")).toBeNull();
    expect(Array.from(g.children).map((c) => c.tagName)).toEqual(["rect", "text", "ellipse"]);
    expect(g.querySelector("rect")!.getAttribute("fill")).toBe("none");
    const text = g.querySelector("text")!;
    expect(text.textContent).toBe("PAID 1/2/2025");
    expect(text.getAttribute("transform")).toBe("rotate(15 100 10)");
    expect(text.getAttribute("text-anchor")).toBe("middle");
    const ellipse = g.querySelector("ellipse")!;
    expect(ellipse.getAttribute("transform")).toBe("rotate(30 50 40)");
    expect(ellipse.getAttribute("opacity")).toBe("0.5");
  });

  it("turns the whole group about the template centre and widens the box", () => {
    const svg = render({ elements, width: 200, height: 80, rotation: 90 });
    expect(svg.getAttribute("width")).toBe("80");
    expect(svg.getAttribute("height")).toBe("200");
    expect(svg.getAttribute("viewBox")).toBe("60 -60 80 200");
    expect(svg.querySelector("g")!.getAttribute("transform")).toBe("rotate(90 100 40)");
    expect(svg.querySelector("text")!.textContent).toBe("{{name}} {{date}}");
  });
});
