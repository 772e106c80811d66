/*
 * Tests how stored rich text becomes printable plain text. `isRichText` recognises a "{\rtf" start
 * even after leading spaces. `plainTextOfRichText` drops font tables, colour tables, formatting
 * and optional destinations. It turns \par and \line into newlines and escapes into characters.
 * Line breaks in the file are ignored, and damaged input still yields its readable text.
 * `printableText` returns non-RTF text unchanged.
 */
#include "text/richtext.h"

#include <gtest/gtest.h>

namespace {

// Reminder texts as a rich-edit control stored them, and what prints.
TEST(RichText, PlainParagraphsOfStoredReminderTexts) {
    struct Case {
        const char* name;
        const char* rtf;
        const char* plain;
    };
    const Case cases[] = {
        {"paragraphs, fonts and colours left out",
         R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Arial;}}{\colortbl ;\red255\green0\blue0;})"
         R"(\viewkind4\uc1\pard\lang1031\f0\fs20 Sehr geehrte Damen und Herren,\par\par sicher haben Sie )"
         R"(\cf1\b \'fcbersehen\cf0\b0 , dass\par die Rechnung offen ist.\par })",
         "Sehr geehrte Damen und Herren,\n\nsicher haben Sie übersehen, dass\ndie Rechnung offen ist."},
        {"umlauts, euro sign and Unicode with stand-ins",
         R"({\rtf1\ansi Gr\'fc\'dfe: 12\'80 \u8364?\uc2\u8211 --ab\par})", "Grüße: 12€ €–ab"},
        {"escaped braces, backslash, tab and line", R"({\rtf1 a\{b\}c\\d\tab e\line f})", "a{b}c\\d\te\nf"},
        {"optional destinations skipped", R"({\rtf1{\*\generator Riched20 10.0;}{\info{\author X}}Text})", "Text"},
        {"a line break of the file is no text", "{\\rtf1 Zeile\r\neins\\par\r\nzwei}", "Zeileeins\nzwei"},
        {"damaged: unclosed groups and a cut escape", R"({\rtf1 {offen \'f)", "offen"},
        {"damaged: a stray closing brace", R"({\rtf1 a}}b})", "ab"},
    };
    // Every case must be both detected as RTF and converted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(text::isRichText(QString::fromUtf8(c.rtf)));
        EXPECT_EQ(text::plainTextOfRichText(QString::fromUtf8(c.rtf)), QString::fromUtf8(c.plain));
    }
}

// Braces and a literal \par in plain text must survive, because detection looks only at the start.
TEST(RichText, OtherTextsPrintAsTheyStand) {
    const QString plain = QStringLiteral("Zeile 1\r\nZeile 2 mit {Klammer} und \\par");
    EXPECT_FALSE(text::isRichText(plain));
    EXPECT_EQ(text::printableText(plain), plain);
    EXPECT_TRUE(text::isRichText(QStringLiteral("  {\\rtf1 x}")));
    EXPECT_EQ(text::printableText(QStringLiteral("  {\\rtf1 x}")), QStringLiteral("x"));
}

} // namespace
