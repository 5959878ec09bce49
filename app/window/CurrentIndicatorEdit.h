#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class TCustomScope;

// The current indicator's units and its place, typed in the indicator list: each box hands its
// text to its handler when Enter is pressed or the box is left changed, and then shows what the
// indicator has, so a refused text goes back. Without a current indicator the boxes are empty
// and disabled.
class TCurrentIndicatorEdit : public QWidget {
    Q_OBJECT
public:
    explicit TCurrentIndicatorEdit(QWidget* Parent);

    QLineEdit* edUnits = nullptr;
    QLineEdit* edLeft = nullptr;
    QLineEdit* edTop = nullptr;

    std::function<void(const QString& Text)> OnUnits;
    std::function<void(const QString& Text)> OnLeft;
    std::function<void(const QString& Text)> OnTop;

    // Shows Current's values; a box being typed in keeps its text.
    void Refresh(const TCustomScope* Current);

private:
    void Bind(QLineEdit* Edit, const std::function<void(const QString&)>* Handler);

    const TCustomScope* FCurrent = nullptr;
};
