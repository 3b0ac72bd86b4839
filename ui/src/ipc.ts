// Temporary command call for browser development: posts {cmd, args} to /ipc. The shell's
// own version (WebKit message handler or /ipc) replaces this file.
export async function invoke<T>(command: string, args?: object): Promise<T> {
  const response = await fetch("/ipc", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ cmd: command, args: args ?? {} }),
  });
  const text = await response.text();
  if (!response.ok) throw text;
  return (text === "" ? null : JSON.parse(text)) as T;
}
