#pragma once
// The default templates installed with the program (default_stamps.json, never written).

#include <filesystem>
#include <vector>

#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel::store {

// Places searched for default_stamps.json, in order: beside the program (a macOS-style
// bundle's Resources folder first, then templates/), then templates/ and ../templates/
// under the working directory. An empty program_dir leaves out the first two.
std::vector<std::filesystem::path> default_template_candidates(const std::filesystem::path& program_dir,
                                                               const std::filesystem::path& working_dir);

// The candidates for the running program and the current working directory.
std::vector<std::filesystem::path> default_template_candidates();

// Reads the first candidate that exists. Errors: "Could not find stamp templates file",
// "Failed to read templates: ...", "Failed to parse templates: ...".
Result<std::vector<StampTemplate>> read_default_templates(const std::vector<std::filesystem::path>& candidates);

}  // namespace tavrel::store
