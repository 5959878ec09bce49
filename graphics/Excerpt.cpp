#include "graphics/Excerpt.h"

QString Excerpt(const QString& Text)
{
    if (Text.size() <= ExcerptChars)
        return Text;
    // A surrogate pair is not cut in two.
    qsizetype Cut = ExcerptChars;
    if (Text.at(Cut - 1).isHighSurrogate())
        --Cut;
    return Text.left(Cut) + QChar(0x2026);
}

QString Excerpt(std::string_view Utf8)
{
    // Four bytes at most per character: this front holds the characters quoted, and one more to
    // tell whether anything was cut.
    constexpr std::size_t FrontBytes = std::size_t(ExcerptChars + 1) * 4;
    const bool Cut = Utf8.size() > FrontBytes;
    QString Text = QString::fromUtf8(Utf8.substr(0, FrontBytes));
    if (Cut && Text.size() <= ExcerptChars)
        return Text + QChar(0x2026);
    return Excerpt(Text);
}
