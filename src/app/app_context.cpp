/*
 * Computes the default per-user data folder by joining the platform's user data root with the
 * application identifier.
 */
#include "app/app_context.hpp"

#include "app/app_info.hpp"
#include "platform/known_folders.hpp"

namespace tavrel {

std::filesystem::path default_data_dir() { return platform::user_data_root() / app_info::kIdentifier; }

}  // namespace tavrel
