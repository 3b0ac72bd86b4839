// A small library for the workspace tests: a drawn stamp, one with fields and no drawing,
// one with a date field, and one turned.
export const sampleStamps = [
  {
    id: "paid",
    name: "Paid",
    color: "#d93025",
    fields: [],
    width: 160,
    height: 60,
    rotation: 0,
    elements: [
      { type: "rect", x: 2, y: 2, w: 156, h: 56, fill: "transparent", stroke: "#d93025", strokeWidth: 3, cornerRadius: 6 },
      { type: "text", x: 80, y: 16, content: "PAID", fontSize: 28, fontFamily: "Helvetica-Bold", color: "#d93025", align: "center" },
    ],
  },
  {
    id: "approved",
    name: "Approved",
    color: "#1e8e3e",
    fields: [
      { key: "approver", label: "Approver", field_type: "text", default_value: "" },
      { key: "date", label: "Date", field_type: "date", default_value: "" },
    ],
  },
  {
    id: "invoice",
    name: "Invoice   Checked",
    color: "",
    fields: [{ key: "invoice", label: "Invoice", field_type: "text", default_value: "INV-" }],
  },
  {
    id: "draft",
    name: "Draft",
    color: "#2f7eda",
    fields: [],
    width: 140,
    height: 50,
    rotation: -15,
    elements: [
      { type: "rect", x: 0, y: 0, w: 140, h: 50, fill: "#2f7eda", stroke: null, cornerRadius: 8, opacity: 0.15 },
      { type: "text", x: 70, y: 14, content: "DRAFT", fontSize: 24, fontFamily: "Helvetica-Bold", color: "#2f7eda", align: "center" },
    ],
  },
];
