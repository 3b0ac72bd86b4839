// Development page for the designer alone (vite dev, open /src/designer/dev/index.html).
// Answers the picture import itself when no core is behind /ipc, so the page works offline.

import { createRoot } from "react-dom/client";
import { useState } from "react";
import type { StampTemplate } from "../../model/types";
import { StampDesigner } from "../StampDesigner";

const SAMPLE: StampTemplate = {
  id: "sample",
  name: "Approved",
  color: "#2f7eda",
  fields: [{ key: "date", label: "Date", field_type: "date", default_value: "" }],
  width: 200,
  height: 80,
  rotation: -12,
  elements: [
    { type: "rect", x: 2, y: 2, w: 196, h: 76, stroke: "#1d6b32", strokeWidth: 3, cornerRadius: 8 },
    {
      type: "text",
      x: 100,
      y: 14,
      content: "APPROVED",
      fontSize: 26,
      fontFamily: "Helvetica-Bold",
      color: "#1d6b32",
      align: "center",
    },
    { type: "line", x1: 20, y1: 48, x2: 180, y2: 48, stroke: "#1d6b32", strokeWidth: 1 },
    {
      type: "text",
      x: 100,
      y: 54,
      content: "{{date}}",
      fontSize: 12,
      fontFamily: "Courier",
      color: "#1d6b32",
      align: "center",
    },
  ],
};

// The panel's new stamp, as the designer first sees it after "+".
const NEW_STAMP: StampTemplate = {
  id: "custom_1",
  name: "New Stamp",
  fields: [],
  color: "#2f7eda",
  width: 200,
  height: 80,
  rotation: 0,
  elements: [
    {
      type: "rect",
      x: 0,
      y: 0,
      w: 200,
      h: 80,
      fill: "transparent",
      stroke: "#2f7eda",
      strokeWidth: 2,
      cornerRadius: 4,
    },
    {
      type: "text",
      x: 100,
      y: 40,
      content: "NEW STAMP",
      fontSize: 18,
      fontFamily: "Helvetica-Bold",
      color: "#2f7eda",
      align: "center",
    },
  ],
};

function makeSamplePicture(): string {
  const canvas = document.createElement("canvas");
  // The core hands back pictures of at most 200 x 200.
  canvas.width = 200;
  canvas.height = 100;
  const g = canvas.getContext("2d")!;
  g.fillStyle = "#f5c542";
  g.fillRect(0, 0, 200, 100);
  g.fillStyle = "#8a2be2";
  g.beginPath();
  g.arc(100, 50, 40, 0, Math.PI * 2);
  g.fill();
  return canvas.toDataURL("image/png");
}

const realFetch = window.fetch.bind(window);
window.fetch = async (input, init) => {
  if (String(input).endsWith("/ipc")) {
    const body = JSON.parse(String(init?.body ?? "{}"));
    if (body.cmd === "import_image_as_base64") {
      return new Response(JSON.stringify(makeSamplePicture()));
    }
  }
  return realFetch(input, init);
};

function Harness() {
  const [open, setOpen] = useState(true);
  const [saved, setSaved] = useState<StampTemplate | null>(null);
  if (!open) {
    return (
      <pre style={{ color: "#ddd" }} data-testid="saved">
        {JSON.stringify(saved, null, 2)}
      </pre>
    );
  }
  return (
    <StampDesigner
      template={new URLSearchParams(location.search).has("new") ? NEW_STAMP : SAMPLE}
      onSave={(t) => {
        setSaved(t);
        setOpen(false);
      }}
      onCancel={() => setOpen(false)}
    />
  );
}

createRoot(document.getElementById("root")!).render(<Harness />);
