/*
 * Gives a Value its printed text and its equality, both chosen by kind, so the fields that the
 * kind does not use play no part.
 */
#include "Value.h"

#include <charconv>

namespace zarnic::storage {

std::string Value::toText() const {
    switch (kind) {
        case Kind::Null: return {};
        case Kind::Integer: return std::to_string(integer);
        case Kind::Real: {
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, real);
            // to_chars writes no terminating zero; result.ptr marks where the text ends.
            return std::string(buffer, result.ptr);
        }
        case Kind::Text:
        case Kind::Blob: return text;
    }
    return {};
}

bool operator==(const Value& a, const Value& b) {
    // Kinds are not converted into each other: integer 1 and real 1.0 differ.
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Value::Kind::Null: return true;
        case Value::Kind::Integer: return a.integer == b.integer;
        case Value::Kind::Real: return a.real == b.real;
        case Value::Kind::Text:
        case Value::Kind::Blob: return a.text == b.text;
    }
    return false;
}

}  // namespace zarnic::storage
