#pragma once

#include <QByteArray>
#include <QString>

// Texts that older installations stored as rich text (RTF, as a rich-edit control writes it): the
// reminder texts print as their plain paragraphs.
namespace text {

// True when the text is rich text: it starts with "{\rtf" (blanks before it allowed).
bool isRichText(const QString& text);

// The plain text of rich text: paragraphs ("\par") and line breaks ("\line") become line breaks,
// "\tab" a tab; hex escapes ("\'e4") are read as Windows-1252, "\uN" as the Unicode character N (its
// stand-in characters skipped); font and colour tables, style sheets, document information, pictures
// and every group marked "\*" are left out. Damaged rich text gives what could be read, never more
// than the input is long, and never fails. Leading and trailing blank lines are removed.
QString plainTextOfRichText(const QString& rtf);

// The text to print: the plain text of rich text, any other text as it stands.
QString printableText(const QString& text);

} // namespace text
