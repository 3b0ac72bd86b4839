/*
 * Runs the open, save, flatten and batch commands. Each loads the remembered folders from the data
 * directory, shows a native dialog starting there, turns the answer into a path and remembers the
 * chosen folder, then opens or writes. A cancelled dialog is a success with no result, not an
 * error. Save and flatten share one routine that differs only in the suggested name and the writer
 * function.
 */
#include "commands/pdf/document_commands.hpp"

#include <filesystem>

#include "commands/dialog_answer.hpp"
#include "commands/pdf/batch_naming.hpp"
#include "commands/pdf/last_directories.hpp"
#include "pdf_engine/stamp_writer.hpp"

namespace tavrel {
namespace {

using platform::DialogKind;
using platform::DialogRequest;

// The one filter offered by the open and save dialogs; the folder picker gets none.
const platform::FileFilter kPdfFilter{"PDF Files", {"pdf"}};

// With nothing remembered, the request carries no starting folder.
std::optional<std::filesystem::path> start_in(const std::optional<std::string>& folder) {
    if (!folder) return std::nullopt;
    return std::filesystem::path(*folder);
}

using Writer = Result<void> (*)(const std::string&, const std::string&, const std::vector<SaveStamp>&);

// save_pdf and flatten_pdf differ only in the suggested name and the writer.
Result<void> save_through_dialog(const AppContext& app, const std::string& source_path,
                                 const std::vector<SaveStamp>& stamps, const char* suggested_name, Writer write) {
    const LastDirectories dirs = load_last_directories(app.data_dir);
    DialogRequest request;
    request.kind = DialogKind::SaveFile;
    request.filters = {kPdfFilter};
    request.start_dir = start_in(dirs.save);
    request.suggested_name = suggested_name;
    auto answer = app.dialogs.show(request);
    // Cancel: nothing is written and the command succeeds.
    if (!answer) return {};

    // An answer that is not a usable path or file URL ends the call with that error before
    // anything is remembered.
    const std::string path = TRY(dialog_answer_to_path(*answer));
    // Remembered before writing, so a failed write still leaves the next dialog there.
    if (auto folder = parent_folder(path)) remember_folder(app.data_dir, RememberedFolder::Save, *folder);
    return write(source_path, path, stamps);
}

}  // namespace

Result<std::optional<PdfDocumentInfo>> open_pdf(const AppContext& app) {
    const LastDirectories dirs = load_last_directories(app.data_dir);
    DialogRequest request;
    request.kind = DialogKind::OpenFile;
    request.filters = {kPdfFilter};
    request.start_dir = start_in(dirs.open);
    auto answer = app.dialogs.show(request);
    // Cancel answers an empty optional, which the command table turns into JSON null.
    if (!answer) return std::optional<PdfDocumentInfo>{};

    const std::string path = TRY(dialog_answer_to_path(*answer));
    // Kept even when the document then fails to open: the user was looking in that folder.
    if (auto folder = parent_folder(path)) remember_folder(app.data_dir, RememberedFolder::Open, *folder);
    auto info = TRY(open_pdf_direct(path));
    return std::optional<PdfDocumentInfo>(std::move(info));
}

Result<void> save_pdf(const AppContext& app, const std::string& source_path, const std::vector<SaveStamp>& stamps) {
    return save_through_dialog(app, source_path, stamps, "stamped.pdf", &save_stamped_pdf);
}

Result<void> flatten_pdf(const AppContext& app, const std::string& source_path,
                         const std::vector<SaveStamp>& stamps) {
    return save_through_dialog(app, source_path, stamps, "flattened.pdf", &flatten_stamped_pdf);
}

Result<std::vector<std::string>> batch_stamp(const AppContext& app, const std::vector<std::string>& source_paths,
                                             const std::vector<SaveStamp>& stamps, bool do_flatten) {
    const LastDirectories dirs = load_last_directories(app.data_dir);
    DialogRequest request;
    request.kind = DialogKind::PickFolder;
    request.start_dir = start_in(dirs.save);
    auto answer = app.dialogs.show(request);
    // An empty source list still shows the picker and then answers an empty list.
    if (!answer) return std::vector<std::string>{};

    const std::string folder = TRY(dialog_answer_to_path(*answer));
    // The picked folder itself is remembered, not its parent, so the next save dialog starts
    // inside it.
    remember_folder(app.data_dir, RememberedFolder::Save, folder);

    const Writer write = do_flatten ? &flatten_stamped_pdf : &save_stamped_pdf;
    // One name per source, in source order, so names[i] belongs to source_paths[i]; duplicates are
    // already numbered.
    const auto names = batch_output_names(source_paths);
    std::vector<std::string> written;
    for (std::size_t i = 0; i < source_paths.size(); ++i) {
        const std::string output = (std::filesystem::path(folder) / names[i]).string();
        // The first failure ends the batch; the files written before it stay.
        TRY_VOID(write(source_paths[i], output, stamps));
        written.push_back(output);
    }
    return written;
}

}  // namespace tavrel
