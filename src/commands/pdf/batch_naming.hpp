#pragma once
// File names of the outputs of one batch, all written into one chosen folder.

#include <string>
#include <vector>

namespace tavrel {

// The source's final component without its last extension (a leading dot does not begin an
// extension: ".notes.pdf" gives ".notes", ".profile" stays), followed by "_stamped.pdf",
// whether or not the batch flattens. "output" stands in for a stem when the path has no final
// component or the stem is not valid UTF-8.
std::string batch_output_name(const std::string& source_path);

// The names for a whole batch, in source order. Sources sharing a file name (report.pdf from
// two folders) would overwrite each other's output, so the second and later of equal names get
// " (2)", " (3)", ... before ".pdf": report_stamped.pdf, report_stamped (2).pdf. Names are
// compared ignoring ASCII case, as the chosen folder may be on a case-insensitive file system.
std::vector<std::string> batch_output_names(const std::vector<std::string>& source_paths);

}  // namespace tavrel
