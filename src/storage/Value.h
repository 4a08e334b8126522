// A value as it crosses between the dBASE codec, the SQL engine and the program.
//
// Dates travel as ISO text ("2015-09-01"); numbers with no decimals as integers, with
// decimals as reals; a blank number or date is Null.
#pragma once

#include <cstdint>
#include <string>

#include "StorageError.h"  // what every user of the engine's values also catches

namespace zarnic::storage {

struct Value {
    enum class Kind { Null, Integer, Real, Text, Blob };

    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string text;  // Text (UTF-8) and Blob bytes

    static Value null() { return {}; }
    static Value of(std::int64_t v) { Value x; x.kind = Kind::Integer; x.integer = v; return x; }
    static Value of(int v) { return of(static_cast<std::int64_t>(v)); }
    static Value of(double v) { Value x; x.kind = Kind::Real; x.real = v; return x; }
    static Value of(std::string v) { Value x; x.kind = Kind::Text; x.text = std::move(v); return x; }
    static Value of(const char* v) { return of(std::string(v)); }
    static Value blob(std::string bytes) { Value x; x.kind = Kind::Blob; x.text = std::move(bytes); return x; }

    bool isNull() const { return kind == Kind::Null; }
    // Text form as the command line prints it: integers plainly, reals as the shortest
    // text that reads back the same, Null as nothing.
    std::string toText() const;

    friend bool operator==(const Value& a, const Value& b);
};

}  // namespace zarnic::storage
