// The current indicator's units and place typed in the indicator list: each a step of its own,
// a text that is no value for it refused with a message and nothing changed.
#include "app/window/Main.h"
#include "app/Utf8Text.h"

#include "app/window/StatusBar.h"

namespace {

// As many characters as an indicator keeps of its units (TCustomScope::SetUnits).
constexpr int MostUnitChars = 8;

}  // namespace

void TForm1::SayRefused(const QString& Why, const QString& Kept)
{
    FPrompt.MessageBox(Why);
    // The box shows the kept value again; the status bar keeps what happened to the typed one.
    StatusBar1->ShowResult(Why + Text(" Осталось: %1.").arg(Kept));
}

bool TForm1::TypeUnits(const QString& Units)
{
    if (!Scope)
        return false;
    if (Units.size() > MostUnitChars) {
        SayRefused(Text("Единицы «%1» не подходят: не больше %2 знаков.").arg(Units.left(40)).arg(MostUnitChars),
                   Text("«%1»").arg(Scope->Units()));
        return false;
    }
    FDragTool.EndInPlace();
    EditCurrent([&](TCustomScope& Current) { Current.SetUnits(Units); });
    return true;
}

bool TForm1::TypeLeft(const QString& Typed)
{
    return TypePlace(Typed, true);
}

bool TForm1::TypeTop(const QString& Typed)
{
    return TypePlace(Typed, false);
}

bool TForm1::TypePlace(const QString& Typed, bool Horizontal)
{
    if (!Scope)
        return false;
    const QString Field = Horizontal ? Text("Слева") : Text("Сверху");
    const QString Number = Typed.trimmed();
    bool IsNumber = false;
    const int Value = Number.toInt(&IsNumber);
    const QString Kept = QString::number(Horizontal ? Scope->Left() : Scope->Top());
    if (!IsNumber) {
        SayRefused(Text("%1: «%2» — не целое число пикселей.").arg(Field, Number.left(40)), Kept);
        return false;
    }
    // The places an indicator takes: its corner on the picture, the far edges included.
    const int Limit = Horizontal ? Image1->Image()->Width() : Image1->Image()->Height();
    if (Value < 0 || Value > Limit) {
        SayRefused(Text("%1: %2 — вне картинки, нужно от 0 до %3 пикселей.").arg(Field).arg(Value).arg(Limit), Kept);
        return false;
    }
    FDragTool.EndInPlace();
    const int Left = Horizontal ? Value : Scope->Left();
    const int Top = Horizontal ? Scope->Top() : Value;
    EditCurrent([&](TCustomScope& Current) { Current.SetPosition(Left, Top); });
    stxtXBeg->setText(QString::number(Scope->Left()));
    stxtYBeg->setText(QString::number(Scope->Top()));
    return true;
}
