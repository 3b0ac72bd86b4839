#include "commands/stamps/library_store.hpp"

namespace tavrel {

Result<std::vector<StampTemplate>> get_stamps(const AppContext&) { return make_error("Not available yet in this build"); }
Result<void> save_stamp_template(const AppContext&, const StampTemplate&) { return make_error("Not available yet in this build"); }
Result<void> delete_stamp_template(const AppContext&, const std::string&) { return make_error("Not available yet in this build"); }
Result<void> set_stamp_order(const AppContext&, const std::vector<std::string>&) { return make_error("Not available yet in this build"); }
Result<void> reset_stamps_to_default(const AppContext&) { return make_error("Not available yet in this build"); }
Result<FieldValues> get_field_values(const AppContext&) { return make_error("Not available yet in this build"); }
Result<void> save_field_values(const AppContext&, const FieldValues&) { return make_error("Not available yet in this build"); }

}  // namespace tavrel
