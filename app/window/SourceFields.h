#pragma once

#include "app/window/SourceEdit.h"

#include <QGroupBox>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The current indicator's source in the «Индикаторы» window: its topic, field and stale time,
// edited and applied together (one step of undo), and the quality and last value it shows while
// a broker or a recording drives it.
class TSourceFields : public QGroupBox {
    Q_OBJECT
public:
    explicit TSourceFields(QWidget* Parent);

    QLineEdit* edTopic = nullptr;
    QLineEdit* edField = nullptr;
    QLineEdit* edStaleAfter = nullptr;
    QPushButton* bttApplySource = nullptr;
    QLabel* stxtQuality = nullptr;
    QLabel* stxtReason = nullptr;  // why the quality is not good
    QLabel* stxtLastValue = nullptr;

    // The indicator whose source is shown; an empty Id: none, the fields cleared and disabled.
    void ShowSource(const QString& Id, const TSourceTexts& Texts);
    // What drives it: the quality's name, why it is not good and the last value; empty texts:
    // nothing drives it.
    void ShowLive(const QString& Quality, const QString& Reason, const QString& LastValue);
    TSourceTexts Texts() const;
    const QString& Id() const { return FId; }

    // «Применить» or Enter in a field.
    std::function<void(const QString& Id, const TSourceTexts& Texts)> OnApply;

private:
    QString FId;
};
