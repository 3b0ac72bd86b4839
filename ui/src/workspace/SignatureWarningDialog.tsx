import { Modal } from "./Modal";

export function SignatureWarningDialog({
  onCancel,
  onContinue,
}: {
  onCancel(): void;
  onContinue(): void;
}) {
  return (
    <Modal onDismiss={onCancel} testId="signature-warning">
      <h2>Digitally Signed PDF</h2>
      <p>
        This PDF contains digital signatures. Adding stamps will invalidate the existing signatures.
      </p>
      <div className="dialog-buttons">
        <button className="btn" onClick={onCancel}>
          Cancel
        </button>
        <button className="btn btn-primary" onClick={onContinue}>
          Continue Anyway
        </button>
      </div>
    </Modal>
  );
}
