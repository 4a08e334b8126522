// RtfScanner: cuts RTF into the pieces a template filler cares about: plain text, characters
// written as controls, paragraph ends, group braces and everything that only formats.
//
// The scanner keeps the group depth across calls, so a document can be scanned a line at a
// time. An ignorable destination ("{\*\bkmkstart x}", "{\*\revtbl ...}") is formatting from
// its opening brace to its closing one, however many lines it spans: what a reader skips
// neither ends a word nor shows, and the depth reported around it does not change. Escaped
// braces ("\{") are text and never count as groups.
#pragma once

#include <vector>

#include <QByteArray>

namespace zarnic {

struct RtfToken {
    enum class Kind {
        Text,          // a run of characters written as themselves
        Symbol,        // one character written as a control: \'e2, \u259, \tab, \\, \~ ...
        ParagraphEnd,  // \par, \row (or a backslash before a line end)
        GroupOpen,
        GroupClose,
        Formatting,  // a control word that shows nothing, a line end, an ignorable destination
    };
    Kind kind;
    qsizetype begin;  // in the scanned bytes; a control word's delimiting blank is its own
    qsizetype end;
    int depth;  // after the token: inside the group a brace opens, outside the one it closes
    // Text only: it follows a control word with no blank between, so a letter or digit put in
    // place of its first character would lengthen that word.
    bool followsControlWord = false;
};

class RtfScanner {
public:
    explicit RtfScanner(int depth = 0) : depth_(depth) {}

    // The tokens of `bytes`, which must end between two tokens (a line end always does).
    std::vector<RtfToken> scan(const QByteArray& bytes);
    int depth() const { return depth_; }
    // Every group still open, those of an ignorable destination being skipped included.
    int openGroups() const { return depth_ + ignorableDepth_; }

private:
    // The end of the control word or symbol at `at` (a backslash) and its kind.
    RtfToken control(const QByteArray& bytes, qsizetype at) const;
    // Inside an ignorable destination: the end of it in `bytes`, or the end of `bytes`.
    qsizetype skipIgnorable(const QByteArray& bytes, qsizetype at);

    int depth_;
    int ignorableDepth_ = 0;  // groups still open of the ignorable destination being skipped
    bool afterControlWord_ = false;
};

}  // namespace zarnic
