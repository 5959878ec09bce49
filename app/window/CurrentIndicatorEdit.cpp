/*
 * Edits the current indicator's units, left and top in three line edits, each labelled in one
 * horizontal row. Refresh stores the indicator and fills the boxes through Show, which leaves a
 * box alone while it is focused and typed in. When a box finishes editing with a change, its
 * handler gets the text and Refresh runs again, so the box ends up showing the indicator's value,
 * whether or not the handler accepted the text. Without an indicator every box is cleared and
 * disabled.
 */
#include "app/window/CurrentIndicatorEdit.h"

#include "app/window/NamedEdit.h"

#include "scopes/CustomScope01.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr auto Box = NamedEdit;

// A focused, modified box is left alone, so a refresh during typing does not overwrite the user's
// text.
void Show(QLineEdit* Edit, const QString& Text)
{
    // Typing under way is the user's; the value comes back once the box hands it over.
    if (Edit->hasFocus() && Edit->isModified())
        return;
    Edit->setText(Text);
    // Marked unmodified so leaving the box later without typing hands nothing over.
    Edit->setModified(false);
}

}  // namespace

TCurrentIndicatorEdit::TCurrentIndicatorEdit(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("CurrentIndicatorEdit"));
    edUnits = Box(this, "edUnits", "Единицы измерения текущего индикатора, до 8 знаков");
    // The indicator keeps eight characters of its units.
    edUnits->setMaxLength(8);
    edLeft = Box(this, "edLeft", "Расстояние от левого края картинки до индикатора, пикселей");
    edTop = Box(this, "edTop", "Расстояние от верхнего края картинки до индикатора, пикселей");
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* Label;
        QLineEdit* Edit;
    } Fields[] = {{"Единицы:", edUnits}, {"Слева:", edLeft}, {"Сверху:", edTop}};
    for (const auto& Field : Fields) {
        auto* Label = new QLabel(QString::fromUtf8(Field.Label), this);
        Label->setBuddy(Field.Edit);
        Layout->addWidget(Label);
        Layout->addWidget(Field.Edit, 1);
    }
    // The handler is passed as a pointer to the member and read only when editing finishes, so
    // OnUnits and the others may be assigned after construction.
    Bind(edUnits, &OnUnits);
    Bind(edLeft, &OnLeft);
    Bind(edTop, &OnTop);
    // Starts with no indicator: empty, disabled boxes.
    Refresh(nullptr);
}

void TCurrentIndicatorEdit::Bind(QLineEdit* Edit, const std::function<void(const QString&)>* Handler)
{
    connect(Edit, &QLineEdit::editingFinished, this, [this, Edit, Handler] {
        // Left without a change: nothing to hand over.
        if (!Edit->isModified())
            return;
        // Cleared before Refresh, so Show does not skip this still-focused box and writes the
        // indicator's value back over a refused text.
        Edit->setModified(false);
        // Without a current indicator or a handler nothing is handed over, but the box is still
        // refreshed.
        if (FCurrent && *Handler)
            (*Handler)(Edit->text());
        // Shows whatever the handler left on the indicator; FCurrent must still point at a live
        // indicator here.
        Refresh(FCurrent);
    });
}

void TCurrentIndicatorEdit::Refresh(const TCustomScope* Current)
{
    FCurrent = Current;
    for (QLineEdit* Edit : {edUnits, edLeft, edTop})
        Edit->setEnabled(Current != nullptr);
    if (!Current) {
        for (QLineEdit* Edit : {edUnits, edLeft, edTop}) {
            Edit->clear();
            Edit->setModified(false);
        }
        return;
    }
    Show(edUnits, Current->Units());
    Show(edLeft, QString::number(Current->Left()));
    Show(edTop, QString::number(Current->Top()));
}
