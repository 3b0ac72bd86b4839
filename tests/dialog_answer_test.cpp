/*
 * Checks that dialog_answer_to_path passes plain paths through unchanged and turns file URLs with
 * an empty or localhost host into paths, decoding percent escapes and accepting an upper-case
 * scheme, while other schemes, other hosts, a truncated escape and an escaped NUL all fail with
 * "Invalid file URL".
 */
#include <gtest/gtest.h>

#include "commands/dialog_answer.hpp"

using tavrel::dialog_answer_to_path;

TEST(DialogAnswer, PathsAndFileUrls) {
    struct Case {
        const char* answer;
        const char* path;  // nullptr: "Invalid file URL"
    } cases[] = {
        {"/home/a/report.pdf", "/home/a/report.pdf"},
        {"C:\\Users\\a\\x.pdf", "C:\\Users\\a\\x.pdf"},
        {"file:///home/a/my%20report.pdf", "/home/a/my report.pdf"},
        {"file://localhost/tmp/x.pdf", "/tmp/x.pdf"},
        {"FILE:///tmp/%C3%A9.pdf", "/tmp/\xC3\xA9.pdf"},
        {"https://example.com/x.pdf", nullptr},
        {"file://server.example/x.pdf", nullptr},
        {"file:///tmp/%2", nullptr},
        {"file:///tmp/%00x", nullptr},
    };
    for (const auto& c : cases) {
        auto r = dialog_answer_to_path(c.answer);
        if (c.path) {
            ASSERT_TRUE(r.ok()) << c.answer;
            EXPECT_EQ(r.value(), c.path);
        } else {
            ASSERT_FALSE(r.ok()) << c.answer;
            EXPECT_EQ(r.error(), "Invalid file URL");
        }
    }
}
