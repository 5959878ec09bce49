/*
 * Validates indicator bindings before they are used. CheckBindings walks them in order and stops
 * at the first problem, building a Russian message that names the indicator and the key at fault.
 * BindingProblem checks the topic, then the field, then staleAfter, leaving Key set to the one
 * that failed.
 */
#include "live/LiveBinding.h"

#include "graphics/Excerpt.h"
#include "live/payload/PayloadValue.h"

#include <QSet>

#include <cmath>

namespace {

// The protocol's own limit on a topic's length in UTF-8.
constexpr qsizetype TopicMaxBytes = 65535;

QString TopicProblem(const QString& Topic)
{
    // The empty case goes first, so the later checks always see some text.
    if (Topic.isEmpty())
        return QStringLiteral("тема не задана");
    if (Topic.contains(QLatin1Char('+')) || Topic.contains(QLatin1Char('#')))
        return QStringLiteral("тема «%1» содержит «+» или «#»: у индикатора одна тема, без подстановок")
            .arg(Excerpt(Topic));
    if (Topic.contains(QChar(0)))
        return QStringLiteral("тема содержит нулевой символ");
    // Counted in UTF-8 bytes, not characters: 40000 Cyrillic letters make 80000 bytes and fail.
    if (Topic.toUtf8().size() > TopicMaxBytes)
        return QStringLiteral("тема длиннее %1 байт").arg(TopicMaxBytes);
    return QString();
}

QString BindingProblem(const TLiveBinding& B, QString& Key)
{
    Key = QStringLiteral("source.topic");
    if (QString P = TopicProblem(B.Topic); !P.isEmpty())
        return P;
    Key = QStringLiteral("source.field");
    if (!IsJsonPointer(B.Field.toStdString()))
        return QStringLiteral("«%1» — не указатель JSON: пусто для простого числа или путь вида «/a/0/b»")
            .arg(Excerpt(B.Field));
    Key = QStringLiteral("source.staleAfter");
    // isfinite turns away NaN and infinities; 0 passes and means the value never goes stale.
    if (!std::isfinite(B.StaleAfter) || B.StaleAfter < 0)
        return QStringLiteral("нужно неотрицательное число секунд (0 — никогда)");
    return QString();
}

}  // namespace

bool CheckBindings(const std::vector<TLiveBinding>& Bindings, QString& Error)
{
    QSet<QString> Ids;
    for (const TLiveBinding& B : Bindings) {
        if (B.Id.isEmpty()) {
            Error = QStringLiteral("У индикатора с темой «%1» нет идентификатора.").arg(Excerpt(B.Topic));
            return false;
        }
        // The second binding that uses an id is the one reported.
        if (Ids.contains(B.Id)) {
            Error = QStringLiteral("Идентификатор «%1» есть у двух индикаторов.").arg(Excerpt(B.Id));
            return false;
        }
        Ids.insert(B.Id);
        QString Key;
        if (const QString P = BindingProblem(B, Key); !P.isEmpty()) {
            Error = QStringLiteral("Индикатор «%1»: ключ «%2» — %3.").arg(Excerpt(B.Id), Excerpt(Key), P);
            return false;
        }
    }
    return true;
}
