/*
 * Tests the command table and dispatch: each listed name is found with its sync or async mode,
 * unknown names and ill-typed arguments fail with exact error texts, get_app_version ignores its
 * arguments, and tutorial_bridge_result hands its data to whoever waits on the bridge. The fixture
 * builds a context over queued dialogs and a data folder path that does not exist, and run parses
 * the argument text before dispatching.
 */
#include <gtest/gtest.h>

#include "app/command_table.hpp"
#include "platform/queued_file_dialogs.hpp"

using namespace tavrel;

namespace {

struct Fixture {
    platform::QueuedFileDialogs dialogs;
    AppContext app{"/nonexistent-tavrel-data", dialogs};
    CommandEnv env{app, std::make_shared<TutorialBridge>()};

    CommandOutcome run(const char* name, const char* args) {
        // value() throws when the argument text is not valid JSON, so every case's args must
        // parse.
        return dispatch(name, json::parse_value(args).value(), env);
    }
};

}  // namespace

TEST(CommandTable, HoldsEveryCommandOnceWithItsMode) {
    const char* sync[] = {"open_pdf_direct", "get_page", "get_thumbnail", "get_stamps", "save_stamp_template",
                          "delete_stamp_template", "set_stamp_order", "reset_stamps_to_default",
                          "get_field_values", "save_field_values", "tutorial_bridge_result", "get_app_version"};
    const char* async[] = {"open_pdf", "save_pdf", "flatten_pdf", "batch_stamp",
                           "export_stamp_template", "import_stamp_template", "import_image_as_base64"};
    // Matching the table's size to these 12 sync and 7 async names means it holds no entry besides
    // them.
    EXPECT_EQ(command_table().size(), std::size(sync) + std::size(async));
    for (auto n : sync) EXPECT_EQ(find_command(n)->mode, CommandMode::Sync) << n;
    for (auto n : async) EXPECT_EQ(find_command(n)->mode, CommandMode::Async) << n;
}

TEST(CommandTable, RejectsUnknownNamesAndBadArguments) {
    Fixture f;
    // Names match case-sensitively, so "Get_App_Version" is not found; argument errors name the
    // first offending key and then give the reason.
    struct Case {
        const char* name;
        const char* args;
        const char* error;
    } cases[] = {
        {"get_stamp", "{}", "Command get_stamp not found"},
        {"Get_App_Version", "{}", "Command Get_App_Version not found"},
        {"get_page", R"({"path":"a.pdf","pageIndex":0})",
         "invalid args `scale` for command `get_page`: command get_page missing required key scale"},
        {"get_page", R"({"path":"a.pdf"})",
         "invalid args `pageIndex` for command `get_page`: command get_page missing required key pageIndex"},
        {"get_page", R"({"path":"a.pdf","pageIndex":-1,"scale":1})",
         "invalid args `pageIndex` for command `get_page`: invalid value: integer `-1`, expected a non-negative "
         "integer"},
        {"open_pdf_direct", R"({"path":5})",
         "invalid args `path` for command `open_pdf_direct`: invalid type: integer `5`, expected a string"},
        {"save_pdf", R"({"sourcePath":"a.pdf","stamps":[{}]})",
         "invalid args `stamps` for command `save_pdf`: missing field `template_id`"},
    };
    for (const auto& c : cases) {
        auto out = f.run(c.name, c.args);
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_EQ(out.error, c.error);
    }
}

TEST(CommandTable, AppVersionIgnoresArguments) {
    Fixture f;
    // The "null" case shows that even an argument that is not an object is accepted.
    for (const char* args : {"{}", R"({"x":1})", "null"}) {
        auto out = f.run("get_app_version", args);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.value, "0.6.15");
    }
}

TEST(CommandTable, BridgeResultReachesTheWaiter) {
    Fixture f;
    auto out = f.run("tutorial_bridge_result", R"({"data":"{\"ok\":true}"})");
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.value, nullptr);
    // The data string reaches the waiter unchanged, as text rather than parsed JSON, within a 10
    // ms wait.
    EXPECT_EQ(f.env.bridge->wait_for_result(std::chrono::milliseconds(10)), std::optional<std::string>("{\"ok\":true}"));
}
