// Single-byte code pages of dBASE tables, converted to and from UTF-8.
//
// A table records its code page in header byte 29 (the language driver id). Only the
// high half of each page differs from ASCII, so a page is one 128-entry table of UTF-16
// code units. Encoding never drops a character: one the page lacks becomes its nearest
// letter (the comma-below letters of Romanian become their cedilla twins, other accented
// letters lose their accent) or "?".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarnic::storage {

class CodePage {
public:
    // The page a language driver id names; Windows-1250 for ids we do not know.
    static const CodePage& forDriverId(std::uint8_t driverId);
    static const CodePage& windows1250();

    std::uint8_t driverId() const { return driverId_; }
    const char* name() const { return name_; }

    // Appends the UTF-8 form of the given table bytes to out.
    void decode(std::string_view bytes, std::string& out) const;
    std::string decode(std::string_view bytes) const;
    // Table bytes for UTF-8 text; at most maxChars characters are produced.
    std::string encode(std::string_view utf8, std::size_t maxChars = std::string::npos) const;
    // UTF-8 text as it reads back once stored: decode(encode(utf8)).
    std::string storedForm(std::string_view utf8) const;

    CodePage(std::uint8_t driverId, const char* name, const char16_t* highHalf);

private:
    int byteFor(char32_t codePoint) const;  // -1 when the page lacks it

    std::uint8_t driverId_;
    const char* name_;
    const char16_t* highHalf_;
};

// True when every byte is 7-bit ASCII: such text is the same in every page and in UTF-8.
bool isAscii(std::string_view bytes);

}  // namespace zarnic::storage
