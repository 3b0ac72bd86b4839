// Asks the core for a picture (its own file dialog, size check and shrinking) and learns the
// picture's natural size so that it can be fitted to the canvas.

import { invoke } from "../ipc";

export interface ImportedPicture {
  src: string;
  naturalWidth: number;
  naturalHeight: number;
}

function naturalSize(src: string): Promise<ImportedPicture> {
  return new Promise((resolve, reject) => {
    const picture = new Image();
    picture.onload = () =>
      resolve({ src, naturalWidth: picture.naturalWidth, naturalHeight: picture.naturalHeight });
    picture.onerror = () => reject("Failed to load image");
    picture.src = src;
  });
}

// Null when the user cancels the dialog; rejects with the command's error text.
export async function importPicture(): Promise<ImportedPicture | null> {
  const src = await invoke<string | null>("import_image_as_base64");
  if (src === null || src === undefined) return null;
  const picture = await naturalSize(src);
  if (!picture.naturalWidth || !picture.naturalHeight) throw "Failed to load image";
  return picture;
}
