#pragma once

#include "app/window/SourceEdit.h"

#include <QGroupBox>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFormLayout;
class TModbusSourceFields;

// The current indicator's source in the «Индикаторы» window: its kind, then an MQTT topic and field
// or a Modbus device's registers, and the stale time, edited and applied together (one step of
// undo); and the quality and last value it shows while something drives it. Each kind keeps its
// own fields, so switching the kind and back loses nothing typed.
class TSourceFields : public QGroupBox {
    Q_OBJECT
public:
    explicit TSourceFields(QWidget* Parent);

    QComboBox* cbKind = nullptr;  // MQTT, Modbus
    TModbusSourceFields* Modbus = nullptr;
    QLineEdit* edTopic = nullptr;
    QLineEdit* edField = nullptr;
    QLineEdit* edStaleAfter = nullptr;
    QPushButton* bttApplySource = nullptr;
    QLabel* stxtQuality = nullptr;
    QLabel* stxtReason = nullptr;  // why the quality is not good
    QLabel* stxtLastValue = nullptr;

    // The indicator whose source is shown; an empty Id: none, the fields cleared and disabled.
    void ShowSource(const QString& Id, const TSourceTexts& Texts);
    // The design's devices, for a Modbus source to name.
    void ShowDevices(const QStringList& Ids);
    // What drives it: the quality's name, why it is not good and the last value; empty texts:
    // nothing drives it.
    void ShowLive(const QString& Quality, const QString& Reason, const QString& LastValue);
    TSourceTexts Texts() const;
    const QString& Id() const { return FId; }

    // «Применить» or Enter in a field.
    std::function<void(const QString& Id, const TSourceTexts& Texts)> OnApply;

private:
    void ShowKind(TSourceProtocol Kind);
    bool Typed() const;

    QFormLayout* FForm = nullptr;
    QString FId;
    bool FTyped = false;  // a field other than the MQTT ones was changed since shown or applied
};
