/*
 * A group box with an indicator's source fields for both kinds, the apply button, and labels for
 * the live quality, reason and last value. The kind box switches between the MQTT topic and field
 * rows and the Modbus rows, which TModbusSourceFields inserts into the same form. ShowSource loads
 * an indicator's texts unless the user has typed for that same indicator. Apply passes the
 * indicator id and Texts to OnApply. FTyped, together with the line edits' modified flags, marks
 * edits not yet applied.
 */
#include "app/window/SourceFields.h"

#include "app/window/ModbusSourceFields.h"
#include "app/window/NamedEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr auto Edit = NamedEdit;

// A read-only label whose text can be selected with the mouse.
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

    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->setToolTip(
        QStringLiteral("Откуда индикатор берёт значения: тема брокера MQTT или регистры устройства Modbus"));
    cbKind->addItem(QStringLiteral("MQTT"));
    cbKind->addItem(QStringLiteral("Modbus"));
    Modbus = new TModbusSourceFields(this);

    auto* Layout = new QFormLayout(this);
    FForm = Layout;
    Layout->addRow(QStringLiteral("Вид:"), cbKind);
    Layout->addRow(QStringLiteral("Тема:"), edTopic);
    Layout->addRow(QStringLiteral("Поле:"), edField);
    // Inserting at rowCount puts the Modbus rows after «Поле:» and before «Устаревание, с:».
    Modbus->AddRows(Layout, Layout->rowCount());
    Layout->addRow(QStringLiteral("Устаревание, с:"), edStaleAfter);
    Layout->addRow(QString(), bttApplySource);
    Layout->addRow(QStringLiteral("Качество:"), stxtQuality);
    Layout->addRow(QStringLiteral("Причина:"), stxtReason);
    Layout->addRow(QStringLiteral("Последнее значение:"), stxtLastValue);

    const auto Apply = [this] {
        // With no indicator or no handler, nothing happens and the typed state is kept.
        if (FId.isEmpty() || !OnApply)
            return;
        // Applied, the fields show the source as the indicator took it; refused, what was typed stays.
        for (QLineEdit* E : {edTopic, edField, edStaleAfter})
            E->setModified(false);
        FTyped = false;
        OnApply(FId, Texts());
    };
    connect(bttApplySource, &QPushButton::clicked, this, Apply);
    for (QLineEdit* E : {edTopic, edField, edStaleAfter})
        connect(E, &QLineEdit::returnPressed, this, Apply);
    Modbus->OnReturn = Apply;
    // Typed cannot see the Modbus widgets' modified flags, so their edits set FTyped.
    Modbus->OnEdited = [this] { FTyped = true; };
    connect(cbKind, &QComboBox::activated, this, [this](int Index) {
        FTyped = true;
        // Index 1 is Modbus, in the order the items were added; switching the kind counts as
        // typing.
        ShowKind(Index == 1 ? TSourceProtocol::Modbus : TSourceProtocol::Mqtt);
    });
    // Starts with no indicator: the box is disabled and the live labels show dashes.
    ShowSource(QString(), {});
}

void TSourceFields::ShowSource(const QString& Id, const TSourceTexts& Texts)
{
    // What is being typed for the same indicator stays until it is applied.
    const bool Same = Id == FId && !Id.isEmpty();
    // Only a different indicator resets the live labels.
    if (!Same)
        ShowLive(QString(), QString(), QString());
    FId = Id;
    setEnabled(!Id.isEmpty());
    // For the same indicator with unapplied typing, only FId and the enabled state change; the
    // fields are left as typed.
    if (Same && Typed())
        return;
    FTyped = false;
    // The other kind's fields stay as they were for the same indicator: switching back finds them.
    if (!Same || Texts.Kind == TSourceProtocol::Mqtt) {
        edTopic->setText(Texts.Topic);
        edField->setText(Texts.Field);
    }
    if (!Same || Texts.Kind == TSourceProtocol::Modbus)
        Modbus->SetTexts(Texts.Modbus);
    // The stale time belongs to both kinds and is always refreshed.
    edStaleAfter->setText(Texts.StaleAfter);
    ShowKind(Texts.Kind);
}

void TSourceFields::ShowDevices(const QStringList& Ids)
{
    Modbus->ShowDevices(Ids);
}

void TSourceFields::ShowKind(TSourceProtocol Kind)
{
    const bool Registers = Kind == TSourceProtocol::Modbus;
    cbKind->setCurrentIndex(Registers ? 1 : 0);
    // Hiding a row hides its label too.
    FForm->setRowVisible(edTopic, !Registers);
    FForm->setRowVisible(edField, !Registers);
    Modbus->ShowRows(Registers);
}

bool TSourceFields::Typed() const
{
    return FTyped || edTopic->isModified() || edField->isModified() || edStaleAfter->isModified();
}

void TSourceFields::ShowLive(const QString& Quality, const QString& Reason, const QString& LastValue)
{
    // An empty text shows as a dash.
    stxtQuality->setText(Quality.isEmpty() ? QStringLiteral("—") : Quality);
    stxtReason->setText(Reason.isEmpty() ? QStringLiteral("—") : Reason);
    stxtLastValue->setText(LastValue.isEmpty() ? QStringLiteral("—") : LastValue);
}

TSourceTexts TSourceFields::Texts() const
{
    // The same index-to-kind mapping as the cbKind handler: 1 is Modbus, anything else is MQTT.
    const TSourceProtocol Kind = cbKind->currentIndex() == 1 ? TSourceProtocol::Modbus : TSourceProtocol::Mqtt;
    return {edTopic->text(), edField->text(), edStaleAfter->text(), Kind, Modbus->Texts()};
}
