/*
 * Tests the stamp record reader and writers. Templates, elements and save-stamp lists are parsed
 * from JSON text or values and written back in compact or two-space indented form. The reader
 * reports the first fault as one message that ends with a line and column, drops unknown keys, and
 * requires every non-optional field. The writers emit every optional key, using null when a value
 * is absent or not finite, and print the coordinates and sizes shown here as floats. reread joins
 * the two halves: parse, then write compact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/stamp_records.hpp"

using namespace tavrel;

namespace {

// On a parse failure the error goes through EXPECT_TRUE and an empty string comes back, so the
// caller's EXPECT_EQ fails too instead of the test calling value() on a failed result.
std::string reread(std::string_view text) {
    auto t = parse_template(text);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error());
    return t.ok() ? write_compact(t.value()) : "";
}

}  // namespace

// The missing width, height, elements and rotation are added after the given keys in a fixed
// order, each as null. Key order follows the record, not the input.
TEST(StampRecords, TemplateWithoutOptionalsIsWrittenWithNulls) {
    EXPECT_EQ(reread(R"({"id":"a","name":"A","fields":[],"color":"#ff0000"})"),
              R"({"id":"a","name":"A","fields":[],"color":"#ff0000","width":null,"height":null,)"
              R"("elements":null,"rotation":null})");
}

// Unknown keys such as description, extra and dash are ignored at the template, field and element
// level. The line element also gains its optional style keys as null, and its integer coordinates
// come back as floats.
TEST(StampRecords, UnknownKeysAreDroppedEverywhere) {
    EXPECT_EQ(reread(R"({"description":"x","id":"a","name":"A","color":"#000000","fields":[)"
                     R"({"key":"k","label":"L","field_type":"text","default_value":"","extra":1}],)"
                     R"("elements":[{"type":"line","x1":0,"y1":1,"x2":2,"y2":3,"dash":[1]}]})"),
              R"({"id":"a","name":"A","fields":[{"key":"k","label":"L","field_type":"text","default_value":""}],)"
              R"("color":"#000000","width":null,"height":null,"elements":[{"type":"line","x1":0.0,"y1":1.0,)"
              R"("x2":2.0,"y2":3.0,"stroke":null,"strokeWidth":null,"opacity":null,"rotation":null}],"rotation":null})");
}

// The type tag is found wherever it sits in the object, so a tag after x still selects the text
// variant. The writer always puts type first, and the integer 10 is written as 10.0.
TEST(StampRecords, ElementTagMayComeAfterOtherKeysAndIntegersBecomeFloats) {
    auto e = parse_element(R"({"x":10,"type":"text","y":2.5,"content":"{{name}}"})");
    ASSERT_TRUE(e.ok()) << e.error();
    EXPECT_EQ(json::dump_compact(to_json(e.value())),
              R"({"type":"text","x":10.0,"y":2.5,"content":"{{name}}","fontSize":null,"fontFamily":null,)"
              R"("color":null,"align":null,"opacity":null,"rotation":null})");
}

// For a one-element list the array opens with "[\n", each nesting level adds two spaces, integer
// 200 becomes 200.0, and nothing follows the closing bracket.
TEST(StampRecords, IndentedLayoutHasTwoSpacesAndNoTrailingNewline) {
    auto t = parse_template(R"({"id":"a","name":"A","fields":[],"color":"#000000","width":200})");
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(write_indented(std::vector<StampTemplate>{t.value()}),
              "[\n  {\n    \"id\": \"a\",\n    \"name\": \"A\",\n    \"fields\": [],\n    \"color\": \"#000000\",\n"
              "    \"width\": 200.0,\n    \"height\": null,\n    \"elements\": null,\n    \"rotation\": null\n  }\n]");
}

struct ReadFaultCase {
    const char* text;
    const char* message;
};

class TemplateTextFaults : public testing::TestWithParam<ReadFaultCase> {};

TEST_P(TemplateTextFaults, ReportsFirstFaultWithPosition) {
    auto r = parse_template(GetParam().text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), GetParam().message);
}

// The unknown-variant message lists the six element kinds the reader accepts. The last case shows
// that a top-level array is refused where a single template is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateTextFaults,
    testing::Values(
        ReadFaultCase{R"({"id":"a","name":"A","fields":[],"color":"#0","elements":[{"type":"rect","x":1,"y":2,"w":3}]})",
                      "missing field `h` at line 1 column 91"},
        ReadFaultCase{R"({"id":"a","name":"A","fields":[],"color":"#0","elements":[{"type":"star"}]})",
                      "unknown variant `star`, expected one of `rect`, `text`, `line`, `ellipse`, `image`, `path` "
                      "at line 1 column 72"},
        ReadFaultCase{"{\"id\":\"a\",\n\"id\":\"b\"}", "duplicate field `id` at line 2 column 4"},
        ReadFaultCase{R"({"id":1,"name":"A","fields":[],"color":"#0"})",
                      "invalid type: integer `1`, expected a string at line 1 column 8"},
        ReadFaultCase{R"({"id":"a","name":"A","fields":[{"key":"k","label":"","field_type":""}],"color":"#0"})",
                      "missing field `default_value` at line 1 column 69"},
        ReadFaultCase{R"({"id":"a","name":"A","fields":[],"color":"#0","elements":[{"x":1}]})",
                      "missing field `type` at line 1 column 65"},
        ReadFaultCase{R"([])", "invalid type: sequence, expected struct StampTemplate at line 1 column 2"}));

// read_save_stamps takes an already parsed JSON value, so its errors carry no line or column,
// unlike parse_template's. A null color, elements or rotation comes back as an empty optional.
TEST(StampRecords, SaveStampRules) {
    auto parse = [](const char* text) { return read_save_stamps(json::parse_value(text).value()); };
    const char* base = R"("template_id":"t","template_name":"T","x":1,"y":2,"width":3,"height":4)";
    auto ok = parse((std::string("[{") + base +
                     R"(,"page_index":2,"fields":{},"color":null,"elements":null,"rotation":null}])")
                        .c_str());
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok.value()[0].page_index, 2u);
    EXPECT_FALSE(ok.value()[0].color || ok.value()[0].elements || ok.value()[0].rotation);

    // page_index must be a non-negative integer, so both 1.0 and -1 fail with differently worded
    // messages. Values in fields must be strings, and fields itself is required.
    struct Case {
        const char* tail;
        const char* message;
    } cases[] = {
        {R"(,"page_index":1.0,"fields":{}})", "invalid type: floating point `1.0`, expected u64"},
        {R"(,"page_index":-1,"fields":{}})", "invalid value: integer `-1`, expected u64"},
        {R"(,"page_index":0,"fields":{"a":5}})", "invalid type: integer `5`, expected a string"},
        {R"(,"page_index":0})", "missing field `fields`"},
    };
    // Every case reuses the same base keys and changes only the tail, so each error comes from the
    // tail alone.
    for (const auto& c : cases) {
        auto r = parse((std::string("[{") + base + c.tail + "]").c_str());
        ASSERT_FALSE(r.ok()) << c.tail;
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(StampRecords, IndentedTemplateFileRoundTripsByteForByte) {
    const std::string file =
        "{\n  \"id\": \"paid\",\n  \"name\": \"PAID\",\n  \"fields\": [\n    {\n      \"key\": \"date\",\n"
        "      \"label\": \"Date\",\n      \"field_type\": \"date\",\n      \"default_value\": \"\"\n    }\n  ],\n"
        "  \"color\": \"#16a34a\",\n  \"width\": 180.5,\n  \"height\": 70.0,\n  \"elements\": [\n    {\n"
        "      \"type\": \"rect\",\n      \"x\": 2.0,\n      \"y\": 2.0,\n      \"w\": 176.5,\n      \"h\": 66.0,\n"
        "      \"fill\": \"transparent\",\n      \"stroke\": \"#16a34a\",\n      \"strokeWidth\": 3.0,\n"
        "      \"cornerRadius\": 6.0,\n      \"opacity\": null,\n      \"rotation\": null\n    },\n    {\n"
        "      \"type\": \"path\",\n      \"d\": \"M 0 0 L 10 10 Z\",\n      \"fill\": null,\n"
        "      \"stroke\": \"#000000\",\n      \"strokeWidth\": 0.1,\n      \"opacity\": 0.5,\n"
        "      \"rotation\": -12.75\n    }\n  ],\n  \"rotation\": -8.0\n}";
    auto t = parse_template(file);
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(write_indented(t.value()), file);
}

// Infinity for width and NaN for height are written as null, the same as absent values.
TEST(StampRecords, NonFiniteNumbersAreWrittenAsNull) {
    StampTemplate t{"a", "A", {}, "#000000", std::numeric_limits<double>::infinity(), std::nan(""), {}, {}};
    EXPECT_EQ(write_compact(t),
              R"({"id":"a","name":"A","fields":[],"color":"#000000","width":null,"height":null,"elements":null,"rotation":null})");
}
