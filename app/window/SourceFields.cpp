#include "app/window/SourceFields.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* Edit(QWidget* Parent, const char* Name, const char* Hint)
{
    auto* Result = new QLineEdit(Parent);
    Result->setObjectName(QString::fromUtf8(Name));
    Result->setToolTip(QString::fromUtf8(Hint));
    return Result;
}

QLabel* Shown(QWidget* Parent, const char* Name)
{
    auto* Result = new QLabel(Parent);
    Result->setObjectName(QString::fromUtf8(Name));
    Result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return Result;
}

}  // namespace

TSourceFields::TSourceFields(QWidget* Parent) : QGroupBox(QStringLiteral("Источник значений"), Parent)
{
    setObjectName(QStringLiteral("SourceFields"));
    edTopic = Edit(this, "edTopic", "Тема MQTT, из которой индикатор берёт значения; пусто — без источника");
    edField = Edit(this, "edField", "Указатель JSON на число в сообщении («/value»); пусто — сообщение само число");
    edStaleAfter = Edit(this, "edStaleAfter", "Через сколько секунд без нового значения оно устаревает; 0 — никогда");
    bttApplySource = new QPushButton(QStringLiteral("Применить"), this);
    bttApplySource->setObjectName(QStringLiteral("bttApplySource"));
    bttApplySource->setToolTip(QStringLiteral("Задать индикатору этот источник"));
    stxtQuality = Shown(this, "stxtQuality");
    stxtLastValue = Shown(this, "stxtLastValue");
    stxtReason = Shown(this, "stxtReason");
    // A broker's reason can be long: it wraps rather than widening the window.
    stxtReason->setWordWrap(true);

    auto* Layout = new QFormLayout(this);
    Layout->addRow(QStringLiteral("Тема:"), edTopic);
    Layout->addRow(QStringLiteral("Поле:"), edField);
    Layout->addRow(QStringLiteral("Устаревание, с:"), edStaleAfter);
    Layout->addRow(QString(), bttApplySource);
    Layout->addRow(QStringLiteral("Качество:"), stxtQuality);
    Layout->addRow(QStringLiteral("Причина:"), stxtReason);
    Layout->addRow(QStringLiteral("Последнее значение:"), stxtLastValue);

    const auto Apply = [this] {
        if (FId.isEmpty() || !OnApply)
            return;
        // Applied, the fields show the source as the indicator took it; refused, what was typed stays.
        for (QLineEdit* E : {edTopic, edField, edStaleAfter})
            E->setModified(false);
        OnApply(FId, Texts());
    };
    connect(bttApplySource, &QPushButton::clicked, this, Apply);
    for (QLineEdit* E : {edTopic, edField, edStaleAfter})
        connect(E, &QLineEdit::returnPressed, this, Apply);
    ShowSource(QString(), {});
}

void TSourceFields::ShowSource(const QString& Id, const TSourceTexts& Texts)
{
    // What is being typed for the same indicator stays until it is applied.
    const bool Same = Id == FId && !Id.isEmpty();
    if (!Same)
        ShowLive(QString(), QString(), QString());
    FId = Id;
    setEnabled(!Id.isEmpty());
    if (Same && (edTopic->isModified() || edField->isModified() || edStaleAfter->isModified()))
        return;
    edTopic->setText(Texts.Topic);
    edField->setText(Texts.Field);
    edStaleAfter->setText(Texts.StaleAfter);
}

void TSourceFields::ShowLive(const QString& Quality, const QString& Reason, const QString& LastValue)
{
    stxtQuality->setText(Quality.isEmpty() ? QStringLiteral("—") : Quality);
    stxtReason->setText(Reason.isEmpty() ? QStringLiteral("—") : Reason);
    stxtLastValue->setText(LastValue.isEmpty() ? QStringLiteral("—") : LastValue);
}

TSourceTexts TSourceFields::Texts() const
{
    return {edTopic->text(), edField->text(), edStaleAfter->text()};
}
