// Fields are filled first, so a field whose key is "name" wins over the template name.
export function substitutePlaceholders(
  text: string,
  fields?: Record<string, string> | null,
  templateName?: string | null,
): string {
  let out = text;
  for (const [key, value] of Object.entries(fields ?? {})) {
    out = out.split(`{{${key}}}`).join(value);
  }
  if (templateName) out = out.split("{{name}}").join(templateName);
  return out;
}
