/*
 * Splits RTF bytes into consecutive tokens that cover the input without gaps, so writing them back
 * in order reproduces it. scan picks the token by its first byte, handing backslashes to control
 * and ignorable destinations to skipIgnorable. Group depth, the skipped destination's open groups
 * and the control-word flag live in the object, so successive pieces of one document must go to
 * the same scanner in order.
 */
#include "RtfScanner.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zarnic {

namespace {

using Kind = RtfToken::Kind;

// Control words that stand for a character of the text (sorted, for the search below).
constexpr std::array<std::string_view, 29> kCharacterWords = {
    "bullet",  "cell",    "chatn",   "chdate",    "chftn",  "chpgn",  "chtime",   "column",
    "emdash",  "emspace", "endash",  "enspace",   "ldblquote", "line", "lquote",  "ltrmark",
    "nestcell", "page",   "qmspace", "rdblquote", "rquote", "rtlmark", "sect",    "tab",
    "u",       "zwbo",    "zwj",     "zwnbo",     "zwnj",
};
// binary_search in kindOfWord needs this order; a word added out of place stops the build.
static_assert(std::is_sorted(kCharacterWords.begin(), kCharacterWords.end()));

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

Kind kindOfWord(std::string_view word) {
    if (word == "par" || word == "row") return Kind::ParagraphEnd;
    if (std::binary_search(kCharacterWords.begin(), kCharacterWords.end(), word)) return Kind::Symbol;
    return Kind::Formatting;
}

}  // namespace

RtfToken RtfScanner::control(const QByteArray& bytes, qsizetype at) const {
    const qsizetype size = bytes.size();
    const qsizetype next = at + 1;
    if (next >= size) return {Kind::Symbol, at, size, depth_};
    const char c = bytes[next];
    if (isLetter(c)) {
        qsizetype end = next;
        while (end < size && isLetter(bytes[end])) ++end;
        const std::string_view word(bytes.constData() + next, static_cast<size_t>(end - next));
        // A minus belongs to the word only before a digit: \li-720 is one token, while in \b-x the
        // token ends after \b and the minus is text.
        if (end + 1 < size && bytes[end] == '-' && isDigit(bytes[end + 1])) ++end;
        while (end < size && isDigit(bytes[end])) ++end;
        if (end < size && bytes[end] == ' ') ++end;
        return {kindOfWord(word), at, end, depth_};
    }
    if (c == '\'') return {Kind::Symbol, at, std::min(at + 4, size), depth_};
    // Of a backslash followed by CR LF only the CR is taken; the LF becomes a Formatting token
    // next.
    if (isLineEnd(c)) return {Kind::ParagraphEnd, at, next + 1, depth_};
    if (c == '*') return {Kind::Formatting, at, next + 1, depth_};
    return {Kind::Symbol, at, next + 1, depth_};
}

qsizetype RtfScanner::skipIgnorable(const QByteArray& bytes, qsizetype at) {
    const qsizetype size = bytes.size();
    while (at < size) {
        const char c = bytes[at++];
        if (c == '\\') ++at;  // an escaped brace is text, and no control word holds a brace
        else if (c == '{') ++ignorableDepth_;
        else if (c == '}' && --ignorableDepth_ == 0) return at;
    }
    // The ignorable depth is still above zero here, so the next scan call goes on skipping.
    return size;
}

std::vector<RtfToken> RtfScanner::scan(const QByteArray& bytes) {
    std::vector<RtfToken> tokens;
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        const char c = bytes[at];
        bool endsInWord = false;
        if (ignorableDepth_ > 0) {
            tokens.push_back({Kind::Formatting, at, skipIgnorable(bytes, at), depth_});
        } else if (c == '{' && QByteArrayView(bytes).sliced(at + 1).startsWith("\\*")) {
            // The opening brace is counted here and passed over by at + 1, so skipIgnorable does
            // not count it twice.
            ignorableDepth_ = 1;
            tokens.push_back({Kind::Formatting, at, skipIgnorable(bytes, at + 1), depth_});
        } else if (c == '{') {
            tokens.push_back({Kind::GroupOpen, at, at + 1, ++depth_});
        } else if (c == '}') {
            tokens.push_back({Kind::GroupClose, at, at + 1, --depth_});
        } else if (c == '\\') {
            const RtfToken word = control(bytes, at);
            // \b0Nume sets this, as the digit touches the text; \b0 Nume does not, since the blank
            // belongs to the word.
            endsInWord = word.end > at + 1 && isLetter(bytes[at + 1]) && bytes[word.end - 1] != ' ';
            tokens.push_back(word);
        } else if (isLineEnd(c)) {
            tokens.push_back({Kind::Formatting, at, at + 1, depth_});
        } else {
            qsizetype end = at + 1;
            while (end < size && !isLineEnd(bytes[end]) && bytes[end] != '{' && bytes[end] != '}' && bytes[end] != '\\')
                ++end;
            tokens.push_back({Kind::Text, at, end, depth_, afterControlWord_});
        }
        // Set after the token is stored, since a Text token needs the flag of the token before it,
        // which may come from an earlier call.
        afterControlWord_ = endsInWord;
        at = tokens.back().end;
    }
    return tokens;
}

}  // namespace zarnic
