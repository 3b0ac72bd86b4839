#pragma once
// The stamp library in the per-user data folder: default templates merged with the user's
// own, hidden ids, display order, and remembered field values.

#include <map>
#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel {

using FieldValues = std::map<std::string, std::string>;

Result<std::vector<StampTemplate>> get_stamps(const AppContext& app);
Result<void> save_stamp_template(const AppContext& app, const StampTemplate& tmpl);
Result<void> delete_stamp_template(const AppContext& app, const std::string& id);
Result<void> set_stamp_order(const AppContext& app, const std::vector<std::string>& order);
Result<void> reset_stamps_to_default(const AppContext& app);
Result<FieldValues> get_field_values(const AppContext& app);
Result<void> save_field_values(const AppContext& app, const FieldValues& values);

}  // namespace tavrel
