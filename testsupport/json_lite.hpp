/*
 * A small recursive-descent JSON reader. Parser moves one cursor through the text and builds a
 * Value tree. In each Value only the field that matches kind is meaningful. Lookups throw on a
 * missing key or index rather than giving null.
 */
#pragma once
// Just enough JSON to read the state dumps of the programs in tests.
#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace jsonlite {

struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<Value> arr;
    std::map<std::string, Value> obj;

    // Searches obj whatever kind holds, so a non-object simply has no keys and throws with the
    // key's name.
    const Value& operator[](const std::string& k) const {
        auto it = obj.find(k);
        if (it == obj.end()) throw std::runtime_error("no key " + k);
        return it->second;
    }
    const Value& operator[](std::size_t i) const { return arr.at(i); }
    // Truncates toward zero: 3.9 gives 3, and -3.9 gives -3.
    int as_int() const { return static_cast<int>(num); }
    bool is_null() const { return kind == Kind::Null; }
};

class Parser {
public:
    // Keeps a reference to s, so the string must outlive the Parser. The free parse() below uses
    // it within one expression.
    explicit Parser(const std::string& s) : s_(s) {}
    Value parse() {
        Value v = value();
        ws();
        // After the one top-level value, only whitespace may follow.
        if (p_ != s_.size()) throw std::runtime_error("trailing data");
        return v;
    }

private:
    void ws() { while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_; }
    bool take(char c) {
        ws();
        if (p_ < s_.size() && s_[p_] == c) { ++p_; return true; }
        return false;
    }
    void expect(char c) { if (!take(c)) throw std::runtime_error(std::string("expected ") + c); }
    // Called after the opening quote, and consumes the closing one. A backslash keeps only the
    // character after it, so \" gives a quote and \n gives the letter n.
    std::string string_body() {
        std::string out;
        while (p_ < s_.size() && s_[p_] != '"') {
            if (s_[p_] == '\\') ++p_;
            out += s_[p_++];
        }
        ++p_;
        return out;
    }
    Value value() {
        ws();
        Value v;
        if (take('{')) {
            v.kind = Value::Kind::Object;
            if (take('}')) return v;
            do {
                expect('"');
                std::string k = string_body();
                expect(':');
                v.obj[k] = value();
            } while (take(','));
            expect('}');
        } else if (take('[')) {
            v.kind = Value::Kind::Array;
            if (take(']')) return v;
            do v.arr.push_back(value()); while (take(','));
            expect(']');
        } else if (take('"')) {
            v.kind = Value::Kind::String;
            v.str = string_body();
        } else if (s_.compare(p_, 4, "true") == 0) { v.kind = Value::Kind::Bool; v.b = true; p_ += 4; }
        else if (s_.compare(p_, 5, "false") == 0) { v.kind = Value::Kind::Bool; p_ += 5; }
        else if (s_.compare(p_, 4, "null") == 0) { p_ += 4; }
        else {
            std::size_t used = 0;
            v.kind = Value::Kind::Number;
            // Anything else is read by std::stod over at most 32 characters, and used tells how
            // far to advance. stod throws std::invalid_argument when no number starts there.
            v.num = std::stod(s_.substr(p_, 32), &used);
            p_ += used;
        }
        return v;
    }
    const std::string& s_;
    std::size_t p_ = 0;
};

inline Value parse(const std::string& s) { return Parser(s).parse(); }

} // namespace jsonlite
