/*
 * Reads a quality word from a JSON payload with Qt's JSON classes. PayloadQuality parses the whole
 * document, AtPointer walks the pointer, and the string found there goes to QualityFromToken.
 */
#include "live/payload/PayloadQuality.h"

#include "live/payload/PayloadValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// The value at Pointer, walked token by token; undefined when there is none.
QJsonValue AtPointer(const QJsonValue& Root, const QString& Pointer)
{
    QJsonValue At = Root;
    for (QString Token : Pointer.mid(1).split(u'/')) {
        // ~1 is undone before ~0, so "~01" becomes "~1" and not "/".
        Token.replace(QStringLiteral("~1"), QStringLiteral("/")).replace(QStringLiteral("~0"), QStringLiteral("~"));
        if (At.isObject()) {
            At = At.toObject().value(Token);
        } else if (At.isArray()) {
            bool Index = false;
            const int I = Token.toInt(&Index);
            // A token that is not an index, or an index out of range, ends the walk with
            // undefined.
            if (!Index || I < 0 || I >= At.toArray().size())
                return QJsonValue(QJsonValue::Undefined);
            At = At.toArray().at(I);
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    return At;
}

}  // namespace

std::optional<TValueQuality> PayloadQuality(const QByteArray& Payload, const QString& QualityField)
{
    // The same byte limit as for values keeps the parse bounded.
    if (QualityField.isEmpty() || Payload.size() > qsizetype(PayloadMaxBytes))
        return std::nullopt;
    const QJsonDocument Document = QJsonDocument::fromJson(Payload);
    if (Document.isNull())
        return std::nullopt;
    const QJsonValue Root = Document.isObject() ? QJsonValue(Document.object()) : QJsonValue(Document.array());
    return QualityFromToken(AtPointer(Root, QualityField).toString());
}
