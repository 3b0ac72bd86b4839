#include "model/strict_json.hpp"

#include <vector>

namespace tavrel::json {
namespace {

// Input adapter that tracks the line and column of the last character handed to the lexer.
class CountingInput {
public:
    using char_type = char;
    CountingInput(std::string_view text, TextPosition* pos) : text_(text), pos_(pos) {}

    std::char_traits<char>::int_type get_character() {
        if (index_ >= text_.size()) return std::char_traits<char>::eof();
        const char c = text_[index_++];
        if (c == '\n') {
            ++pos_->line;
            pos_->column = 0;
        } else {
            ++pos_->column;
        }
        return std::char_traits<char>::to_int_type(c);
    }

private:
    std::string_view text_;
    std::size_t index_ = 0;
    TextPosition* pos_;  // shared with the SAX handler, which reads it at each event
};

std::string escape_pointer_token(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Builds the DOM like nlohmann's own SAX DOM parser, adding duplicate-key rejection and the
// end position of every value.
class StrictSax {
public:
    static constexpr std::size_t kMaxDepth = 128;

    StrictSax(const TextPosition& input, PositionMap* positions)
        : input_(input), positions_(positions) {}

    bool null() { return scalar(Value(nullptr)); }
    bool boolean(bool b) { return scalar(Value(b)); }
    bool number_integer(Value::number_integer_t n) { return scalar(Value(n)); }
    bool number_unsigned(Value::number_unsigned_t n) { return scalar(Value(n)); }
    bool number_float(Value::number_float_t n, const std::string&) { return scalar(Value(n)); }
    bool string(std::string& s) { return scalar(Value(std::move(s))); }
    bool binary(Value::binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Value::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        Frame& f = stack_.back();
        if (f.value->contains(k)) return fail("duplicate field `" + k + "`");
        f.pending_key = k;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        if (error_.empty()) {
            std::string what = ex.what();
            // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error
            // while parsing value - invalid literal; last read: 'x'" -> keep the reason only.
            auto colon = what.find(": ");
            error_ = colon == std::string::npos ? what : what.substr(colon + 2);
            error_pos_ = input_;
        }
        return false;
    }

    Value take_root() { return std::move(root_); }
    const std::string& error() const { return error_; }
    const TextPosition& error_position() const { return error_pos_; }

private:
    struct Frame {
        Value* value;
        std::string pointer;
        std::string pending_key;
    };

    bool fail(std::string message) {
        error_ = std::move(message);
        error_pos_ = input_;
        return false;
    }

    // Places a new value in its parent and returns it with its pointer (built only when
    // positions are kept: it costs a string per level).
    std::pair<Value*, std::string> place(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return {&root_, ""};
        }
        Frame& f = stack_.back();
        if (f.value->is_object()) {
            Value& slot = (*f.value)[f.pending_key];
            slot = std::move(v);
            if (!positions_) return {&slot, {}};
            return {&slot, f.pointer + "/" + escape_pointer_token(f.pending_key)};
        }
        f.value->push_back(std::move(v));
        if (!positions_) return {&f.value->back(), {}};
        return {&f.value->back(), f.pointer + "/" + std::to_string(f.value->size() - 1)};
    }

    bool scalar(Value v) {
        auto [ptr, pointer] = place(std::move(v));
        record(pointer);
        return true;
    }

    bool open(Value v) {
        // Writing, copying and destroying values recurse once per level; a hostile request
        // nested far deeper than any record would exhaust the stack.
        if (stack_.size() >= kMaxDepth) return fail("recursion limit exceeded");
        auto [ptr, pointer] = place(std::move(v));
        stack_.push_back(Frame{ptr, std::move(pointer), {}});
        return true;
    }

    bool close() {
        record(stack_.back().pointer);
        stack_.pop_back();
        return true;
    }

    void record(const std::string& pointer) {
        if (positions_) (*positions_)[pointer] = input_;
    }

    const TextPosition& input_;
    PositionMap* positions_;
    Value root_;
    // Array elements may move when their vector grows, but only the innermost open
    // container is ever touched, and it is never an element of a vector that grows while open.
    std::vector<Frame> stack_;
    std::string error_;
    TextPosition error_pos_;
};

Result<Value> parse_into(std::string_view text, PositionMap* positions) {
    TextPosition position;
    StrictSax sax(position, positions);
    bool ok = false;
    try {
        // The public sax_parse takes no custom input adapter; the parser it wraps does.
        nlohmann::detail::parser<Value, CountingInput> parser(CountingInput(text, &position), nullptr, true, false);
        ok = parser.sax_parse(&sax, true);
    } catch (const std::exception& ex) {
        return make_error(ex.what());
    }
    if (!ok) return make_error(sax.error() + position_suffix(sax.error_position()));
    return sax.take_root();
}

}  // namespace

std::string position_suffix(const TextPosition& pos) {
    return " at line " + std::to_string(pos.line) + " column " + std::to_string(pos.column);
}

Result<ParsedDocument> parse_strict(std::string_view text) {
    ParsedDocument doc;
    auto value = parse_into(text, &doc.positions);
    if (!value) return std::move(value).take_error();
    doc.value = std::move(value).value();
    return doc;
}

Result<Value> parse_value(std::string_view text) { return parse_into(text, nullptr); }

std::string describe_found(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null: return "null";
        case Value::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Value::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        case Value::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case Value::value_t::number_float: return "floating point `" + Value(v).dump() + "`";
        case Value::value_t::string: return "string " + v.dump();
        case Value::value_t::array: return "sequence";
        case Value::value_t::object: return "map";
        default: return "value";
    }
}

std::string dump_indented(const Ordered& v) { return v.dump(2, ' ', false, Ordered::error_handler_t::replace); }
std::string dump_compact(const Ordered& v) { return v.dump(-1, ' ', false, Ordered::error_handler_t::replace); }

}  // namespace tavrel::json
