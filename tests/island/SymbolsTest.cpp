// Symbol names resolve to glyphs the icon font really has; the UI font's digits are tabular.
#include "shell/style/Symbols.h"

#include "shell/style/UiFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
// Both files come from an installed system package. The first is the font itself, the second the
// style sheet whose table pairs each Material name with its codepoint.
const char* iconFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* iconNames = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";
} // namespace

TEST(SymbolsTest, EveryNameHasAGlyphOfTheIconFont) {
    // A raw font is loaded straight from the file, with no substitution from other fonts, so
    // supportsCharacter() answers for this font alone.
    QRawFont font(QString::fromLatin1(iconFont), 16);
    ASSERT_TRUE(font.isValid()) << "fonts-material-design-icons-iconfont is missing";
    QFile names(QString::fromLatin1(iconNames));
    ASSERT_TRUE(names.open(QIODevice::ReadOnly));
    const QString table = QString::fromUtf8(names.readAll());
    for (std::string_view name : Symbols::names()) {
        const char32_t cp = Symbols::codepoint(name);
        EXPECT_TRUE(font.supportsCharacter(cp)) << name;
        // The codepoint is the one the font's own table gives the Material name.
        const QString entry = QStringLiteral("\"%1\": %2,")
                                  .arg(QString::fromUtf8(Symbols::materialName(name).data(),
                                                         int(Symbols::materialName(name).size())))
                                  .arg(uint(cp), 0, 16);
        // The quotes and the comma bound the entry, so a name cannot match inside a longer one.
        // The codepoint is written in lower-case hex, 0xE001 as e001.
        EXPECT_TRUE(table.contains(entry)) << name << " -> " << entry.toStdString();
    }
    EXPECT_TRUE(font.supportsCharacter(Symbols::fallbackCodepoint));
}

TEST(SymbolsTest, NamesUsedAcrossTheAppAreKnown) {
    for (const char* name : {"checkmark.circle.fill", "sparkles", "sparkle", "exclamationmark.triangle.fill",
                             "mic.fill", "waveform", "tray.and.arrow.down.fill", "scope", "music.note",
                             "cup.and.saucer.fill", "moon.zzz.fill", "xmark", "doc.on.clipboard"})
        EXPECT_TRUE(Symbols::known(name)) << name;
}

TEST(SymbolsTest, UnknownNamesShowTheFallback) {
    // Lookup is exact: a capital, a trailing space or an extra ".fill" makes a name unknown, and
    // so does an empty one.
    for (const char* name : {"", "Sparkles", "sparkles ", "my.own.symbol", "checkmark.circle.fill.fill"}) {
        EXPECT_FALSE(Symbols::known(name)) << name;
        EXPECT_EQ(Symbols::codepoint(name), Symbols::fallbackCodepoint) << name;
    }
    // fromUcs4() reads from a pointer, so the constant needs a local copy with an address.
    const char32_t fallback = Symbols::fallbackCodepoint;
    EXPECT_EQ(Symbols::glyph("nope"), QString::fromUcs4(&fallback, 1));
    // Without this, a glyph() that gave the fallback for every name would pass.
    EXPECT_NE(Symbols::glyph("sparkles"), Symbols::glyph("nope"));
}

TEST(UiFontTest, DigitsAreTabular) {
    const QFont font = UiFont::font(12.5, QFont::DemiBold);
    // QFontInfo tells which font was really found. The QFont would repeat the requested family
    // even when another one stands in for it.
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(UiFont::family))
        << "fonts-roboto-unhinted is missing";
    // Measures the text as it is laid out, with the font's own settings applied. Lines may only be
    // created between beginLayout() and endLayout().
    auto width = [&](const QString& s) {
        QTextLayout layout(s, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        return line.naturalTextWidth();
    };
    // Each text has four digits and one colon, so equal widths mean equal digits. In proportional
    // figures "11:11" would usually come out narrower.
    const double reference = width(QStringLiteral("00:00"));
    for (const char* text : {"11:11", "12:59", "88:88", "47:03"})
        EXPECT_DOUBLE_EQ(width(text), reference) << text;
}
