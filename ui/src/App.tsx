import { Workspace } from "./workspace/Workspace";

export function App() {
  return <Workspace />;
}
