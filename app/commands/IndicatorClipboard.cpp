/*
 * Turns indicator lists into clipboard text and back by wrapping them in a design with no picture,
 * then going through the design file writer and reader. It also picks free ids for pasted
 * indicators. IndicatorsFromText checks for empty or oversized text before parsing. A failed parse
 * is reported by its key and problem only when the text names DesignFormat; any other text gets
 * the generic "no indicators" message. A design that parses but lists no indicators is refused as
 * well. UniqueIndicatorId learns which ids are in use only through the Taken callback, so the
 * caller decides what counts as taken.
 */
#include "app/commands/IndicatorClipboard.h"

#include <QRegularExpression>

std::optional<QByteArray> IndicatorsToText(const std::vector<TIndicatorDesign>& Indicators)
{
    TScopeDesign Design;
    Design.Indicators = Indicators;
    TDesignError Error;
    return DesignToBytes(Design, QString(), Error);
}

std::optional<std::vector<TIndicatorDesign>> IndicatorsFromText(const QByteArray& Text, QString& Message)
{
    const QString Nothing = QStringLiteral("В буфере обмена нет индикаторов: ");
    if (Text.trimmed().isEmpty()) {
        Message = Nothing + QStringLiteral("он пуст или не содержит текста.");
        return std::nullopt;
    }
    if (std::size_t(Text.size()) > DesignMaxFileSize) {
        // The limit is shown in whole megabytes: the shift by 20 divides by 1024·1024 and rounds
        // down.
        Message = Nothing + QStringLiteral("текст в нём длиннее %1 МБ.").arg(DesignMaxFileSize >> 20);
        return std::nullopt;
    }
    TDesignError Error;
    std::optional<TScopeDesign> Design = DesignFromBytes(Text, QString(), Error);
    if (!Design) {
        // A text of some other kind says nothing useful key by key.
        const bool Ours = Text.contains(DesignFormat);
        Message = Ours ? QStringLiteral("Индикаторы из буфера обмена не вставлены: ")
                             + (Error.Key.isEmpty() ? QString() : QStringLiteral("ключ «%1» — ").arg(Error.Key))
                             + Error.Problem + u'.'
                       : Nothing + QStringLiteral("там текст, а не индикаторы ScopeBench.");
        return std::nullopt;
    }
    if (Design->Indicators.empty()) {
        Message = Nothing + QStringLiteral("список «indicators» пуст.");
        return std::nullopt;
    }
    return std::move(Design->Indicators);
}

QString UniqueIndicatorId(const QString& Wanted, const std::function<bool(const QString&)>& Taken)
{
    if (!Taken(Wanted))
        return Wanted;
    // Strips one trailing "-digits", so "dial-2" gives the stem "dial". An id made only of such a
    // suffix, like "-5", leaves an empty stem, which becomes "scope".
    static const QRegularExpression Numbered(QStringLiteral("-[0-9]+$"));
    QString Stem = Wanted;
    Stem.remove(Numbered);
    if (Stem.isEmpty())
        Stem = QStringLiteral("scope");
    // The counter is long long, so it cannot overflow an int before Taken frees a name.
    for (long long N = 2;; ++N) {
        const QString Suffix = QStringLiteral("-%1").arg(N);
        // The stem is cut so stem plus suffix fit: with "-2" (2 characters) the stem keeps at most
        // IndicatorIdMaxLength - 2 characters.
        const QString Id = Stem.left(IndicatorIdMaxLength - Suffix.size()) + Suffix;
        if (!Taken(Id))
            return Id;
    }
}
