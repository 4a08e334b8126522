// TRTFReplace: makes a finished RTF document from an RTF template by replacing placeholders
// ("[NUMES]") with values.
//
// The template is read as a stream of lines and the document written as one: only a line,
// and the paragraph a list repeats, are held, so a template of any size fills in the same
// memory. The template's header (every line before the first one holding "\pard") is copied
// unchanged; the body is filled up to the brace that closes the document's group, and the
// document closes with "}".
//
// Templates are saved by word processors, which part a placeholder's letters with formatting
// ("[NU}{\rtlch MES]", "{\*\bkmkstart x}", "\insrsid") and spread a paragraph's groups over
// several lines. A placeholder is found however its letters are formatted, as long as nothing
// between them shows (a control standing for a character, or a paragraph end, parts them).
//
// A placeholder supplied several times in a row is a list: the paragraph that holds it is
// written once per value (how the children of a decision are listed), taken whole with every
// group it opens or closes, so that the document's groups stay balanced. A placeholder
// written in the template in capitals and longer than four characters takes its value in
// capitals. Values never carry RTF into the document: braces become parentheses, a
// backslash is written as "\\", control characters as blanks and every character outside
// ASCII as a Unicode escape, so any RTF reader shows it exactly; an empty value is written
// as ten dots.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zarnic {

// Whether a word processor has the document open: it leaves a lock file beside it.
bool documentHeldOpen(const QString& path);

class TRTFReplace {
public:
    QString RTFSursa;  // the template
    QString RTFDest;   // the document being made

    // Takes the first of base0.rtf ... base99.rtf that is free or can be freed: a document
    // another program holds open (a word processor's lock file beside it, or a file the
    // system will not delete) is never overwritten. False when none of the hundred is usable.
    bool ChooseDest(const QString& base);
    // Writes the template's header to the document and empties the values. False when the
    // template is missing, empty or has no "\pard" (no body to fill), or the document
    // cannot be written.
    bool BeginDocument();
    void AddPair(const QString& placeholder, const QString& value);
    // Appends the filled body; false when a file cannot be read or written.
    bool ProcessBody();
    // Appends the closing brace; false when the document cannot be written.
    bool FinishDocument();

    // The text a value is written as (exposed for its rules' tests).
    static QByteArray rtfText(const QString& value);

private:
    void clear();

    QList<QByteArray> placeholders_;
    QStringList values_;
};

}  // namespace zarnic
