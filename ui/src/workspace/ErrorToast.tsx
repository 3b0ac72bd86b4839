export interface ErrorReport {
  text: string;
  /** Increases with every report, so a repeated text still restarts the timer. */
  seq: number;
}

export function ErrorToast({ report }: { report: ErrorReport | null }) {
  if (!report) return null;
  return (
    <div className="error-toast" role="alert" data-testid="error-toast">
      {report.text}
    </div>
  );
}
