// TextRules: normalising and checking the texts users type.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace zarnic {

// Trims, turns every double quote into a space and every run of spaces into one space.
// A quote at the very end of the trimmed text leaves one trailing space.
QString CleanText(const QString& text);
// The text as the tables give it back once stored: the letters their code page lacks become the
// nearest ones it holds (the comma-below "ș", "ț" the cedilla "ş", "ţ"). A typed search text goes
// through it before it is compared with stored names, so that "ș" and "ş" are one letter.
QString StoredText(const QString& text);
// "(A)(B)(C)" becomes "(A) AND (B) AND (C)"; blank text becomes empty.
QString JoinFilters(const QString& text);
// Every occurrence of searched, left to right, replaced; the replacement is not searched
// again. An empty searched text changes nothing.
QString ReplaceAll(const QString& text, const QString& searched, const QString& replacement);
// The control-digit rule of Romanian fiscal identification codes; a prefix such as "RO"
// and spaces are allowed.
bool CheckFiscalCode(const QString& text);
// Ten digits beginning with 07, 03, 02 or 01; other characters are ignored.
bool CheckPhone(const QString& text);
// At least three letters, digits, "-", "." or "_" before the at sign; after it a domain of
// five characters or more made of dot-separated labels of letters, digits and inner hyphens,
// the last label of two letters or more.
bool CheckEmail(const QString& text);

// "Ianuarie" .. "Decembrie".
const QStringList& monthNames();
// The name of month 1..12; empty for any other number.
QString monthName(int month);
// Month name, a point and the four-digit year: "Septembrie.2015".
QString FormatMonth(const QDate& date);

}  // namespace zarnic
