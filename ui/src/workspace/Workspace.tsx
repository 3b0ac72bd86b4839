import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../ipc";
import { installTutorialHooks } from "../tutorial/installTutorialHooks";
import { StampDesigner } from "../designer/StampDesigner";
import type { PdfDocumentInfo, StampTemplate } from "../model/types";
import { StampPanel } from "../panel/StampPanel";
import { FieldForm } from "../placement/FieldForm";
import { PanelDrag } from "../placement/PanelDrag";
import {
  makePlacedStamp,
  placedStampSize,
  type PendingPlacement,
  type PlacedStamp,
} from "../placement/placedStamp";
import { normalizeTemplate } from "../stamps/normalize";
import { placeAtPoint } from "../stamps/pageCoordinates";
import { ErrorToast } from "./ErrorToast";
import { Header } from "./Header";
import { PageView } from "./PageView";
import { SignatureWarningDialog } from "./SignatureWarningDialog";
import { ThumbnailRail } from "./ThumbnailRail";
import { useErrorReport } from "./useErrorReport";
import { useLibraryActions } from "./useLibraryActions";
import { usePlacedStampMove } from "./usePlacedStampMove";
import { useDocumentActions } from "./useDocumentActions";

type PanelDragRecord = { template: StampTemplate; x: number; y: number };

/** The one screen: owns the document, the library, the placed stamps and which dialog is open. */
export function Workspace() {
  const [doc, setDoc] = useState<PdfDocumentInfo | null>(null);
  const [currentPage, setCurrentPage] = useState(0);
  const [zoom, setZoom] = useState(1);
  const [stamps, setStamps] = useState<StampTemplate[]>([]);
  const [armedStamp, setArmedStamp] = useState<StampTemplate | null>(null);
  const [placedStamps, setPlacedStamps] = useState<PlacedStamp[]>([]);
  const [pending, setPending] = useState<PendingPlacement | null>(null);
  const [panelDrag, setPanelDrag] = useState<PanelDragRecord | null>(null);
  const [editing, setEditing] = useState<StampTemplate | null>(null);
  const pageContainer = useRef<HTMLDivElement>(null);
  const { report, reportError } = useErrorReport();

  const library = useLibraryActions({ stamps, setStamps, reportError, openDesigner: setEditing });
  const { reloadLibrary } = library;

  const loadDocument = useCallback(
    (info: PdfDocumentInfo) => {
      setDoc(info);
      setCurrentPage(0);
      setPlacedStamps([]);
      void reloadLibrary();
    },
    [reloadLibrary],
  );

  const docActions = useDocumentActions({ doc, placedStamps, loadDocument, reportError });

  useEffect(() => {
    void reloadLibrary();
  }, [reloadLibrary]);

  useEffect(
    () =>
      installTutorialHooks(window, {
        invoke: (command, args) => invoke(command, args ?? {}),
        loadDocument,
        reloadStamps: reloadLibrary,
      }),
    [loadDocument, reloadLibrary],
  );

  const page = doc?.pages[currentPage];

  const placeStamp = useCallback(
    (
      template: StampTemplate,
      values: Record<string, string>,
      x: number,
      y: number,
      pageIndex: number,
    ) => {
      setPlacedStamps((list) => [...list, makePlacedStamp({ template, values, x, y, pageIndex })]);
    },
    [],
  );

  const onPageClick = (px: number, py: number) => {
    if (!armedStamp || !page) return;
    const at = placeAtPoint(page, zoom, { px, py }, placedStampSize(armedStamp));
    setPending({ template: armedStamp, x: at.x, y: at.y, pageIndex: currentPage });
  };

  const onDrop = useCallback(
    (clientX: number, clientY: number, overPage: boolean) => {
      const drag = panelDrag;
      setPanelDrag(null);
      if (!drag || !overPage) return;
      const rect = pageContainer.current?.getBoundingClientRect();
      if (rect && page) {
        const at = placeAtPoint(
          page,
          zoom,
          { px: clientX - rect.left, py: clientY - rect.top },
          placedStampSize(drag.template),
        );
        if ((drag.template.fields ?? []).length > 0) {
          setPending({ template: drag.template, x: at.x, y: at.y, pageIndex: currentPage });
        } else {
          placeStamp(drag.template, {}, at.x, at.y, currentPage);
        }
      }
      setArmedStamp(null);
    },
    [panelDrag, page, zoom, currentPage, placeStamp],
  );

  const onDragStart = useCallback((template: StampTemplate, x: number, y: number) => {
    setPanelDrag({ template, x, y });
  }, []);

  const { onStampPress } = usePlacedStampMove({ page, zoom, setPlacedStamps });
  const onStampDelete = useCallback(
    (id: string) => setPlacedStamps((list) => list.filter((s) => s.id !== id)),
    [],
  );

  const closeForm = () => {
    setPending(null);
    setArmedStamp(null);
  };

  return (
    <div className="workspace">
      <Header
        docOpen={doc !== null}
        busy={docActions.busy}
        canSave={placedStamps.length > 0}
        onOpen={docActions.openPdf}
        onSave={() => docActions.save(false)}
        onFlatten={() => docActions.save(true)}
      />
      <div className="body">
        <ThumbnailRail doc={doc} currentPage={currentPage} onSelect={setCurrentPage} />
        <PageView
          doc={doc}
          currentPage={currentPage}
          zoom={zoom}
          armedStamp={armedStamp}
          placedStamps={placedStamps}
          containerRef={pageContainer}
          onPageChange={setCurrentPage}
          onZoomChange={setZoom}
          onPageClick={onPageClick}
          onStampPress={onStampPress}
          onStampDelete={onStampDelete}
        />
        <StampPanel
          stamps={stamps}
          armedStamp={armedStamp}
          onSelect={setArmedStamp}
          onEdit={library.edit}
          onDelete={library.remove}
          onExport={library.exportStamp}
          onDuplicate={library.duplicate}
          onImport={library.importStamp}
          onCreate={library.create}
          onDragStart={onDragStart}
          onMove={library.move}
          onReset={library.reset}
        />
      </div>

      {docActions.signedDoc && (
        <SignatureWarningDialog
          onCancel={docActions.dropSigned}
          onContinue={docActions.acceptSigned}
        />
      )}
      {pending && (
        <FieldForm
          template={pending.template}
          onCancel={closeForm}
          onSubmit={(values) => {
            placeStamp(pending.template, values, pending.x, pending.y, pending.pageIndex);
            closeForm();
          }}
        />
      )}
      {editing && (
        <div className="designer-layer">
          <StampDesigner
            key={editing.id}
            template={normalizeTemplate(editing)}
            onCancel={() => setEditing(null)}
            onSave={async (t) => {
              if (await library.saveEdited(t)) setEditing(null);
            }}
          />
        </div>
      )}
      <ErrorToast report={report} />
      {panelDrag && (
        <PanelDrag
          template={panelDrag.template}
          startX={panelDrag.x}
          startY={panelDrag.y}
          pageContainer={pageContainer}
          onDrop={onDrop}
        />
      )}
    </div>
  );
}
