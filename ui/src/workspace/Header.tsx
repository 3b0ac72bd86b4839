import { SettingsMenu } from "../dialogs/SettingsMenu";
import { invoke } from "../ipc";

export interface HeaderProps {
  docOpen: boolean;
  busy: boolean;
  canSave: boolean;
  onOpen(): void;
  onSave(): void;
  onFlatten(): void;
}

export function Header(props: HeaderProps) {
  const { docOpen, busy, canSave } = props;
  return (
    <>
      <header className="header">
        <div className="brand">
          TAV<span className="brand-accent">REL</span>
        </div>
        <div className="header-actions">
          <button
            className="btn btn-primary"
            data-testid="open-pdf"
            disabled={busy}
            onClick={props.onOpen}
          >
            Open PDF
          </button>
          {docOpen && (
            <>
              <button
                className="btn"
                data-testid="save-as"
                disabled={busy || !canSave}
                onClick={props.onSave}
              >
                Save As
              </button>
              <button
                className="btn"
                data-testid="flatten-save"
                disabled={busy || !canSave}
                onClick={props.onFlatten}
              >
                Flatten &amp; Save
              </button>
            </>
          )}
          <SettingsMenu invoke={invoke} />
        </div>
      </header>
      {busy && <div className="busy-bar" data-testid="busy-bar" />}
    </>
  );
}
