#pragma once
// A native dialog answers a path or a file URL; commands work with path text.

#include <string>

#include "util/result.hpp"

namespace tavrel {

// A path is used as it is; "file:" URLs (host empty or "localhost") are decoded into a path;
// any other URL gives "Invalid file URL".
Result<std::string> dialog_answer_to_path(const std::string& answer);

}  // namespace tavrel
