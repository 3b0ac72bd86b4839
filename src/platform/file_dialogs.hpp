#pragma once
// Native file dialogs. Each call blocks the calling (worker) thread until the user answers.
// An answer is a local path or a file URL (some dialogs answer URLs); nullopt means cancelled.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::platform {

struct FileFilter {
    std::string name;                     // "PDF Files"
    std::vector<std::string> extensions;  // {"pdf"}, without dots
};

enum class DialogKind { OpenFile, SaveFile, PickFolder };

struct DialogRequest {
    DialogKind kind = DialogKind::OpenFile;
    std::string title;
    std::vector<FileFilter> filters;
    std::optional<std::filesystem::path> start_dir;
    std::string suggested_name;  // save dialogs only
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<std::string> show(const DialogRequest& request) = 0;
};

}  // namespace tavrel::platform
