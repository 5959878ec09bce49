// The current indicator's units and place typed in the indicator list: each a step of its own,
// a text that is no value for it refused with a message and nothing changed.
#include "app/commands/EditCommands.h"
#include "app/ScopeHandle.h"
#include "app/Utf8Text.h"
#include "pictureview/ImageView.h"

namespace {

// As many characters as an indicator keeps of its units (TCustomScope::SetUnits).
constexpr int MostUnitChars = 8;

}  // namespace

bool TEditCommands::TypeUnits(const QString& Units)
{
    if (!Scope)
        return false;
    if (Units.size() > MostUnitChars) {
        FHost.SayRefused(Text("Единицы «%1» не подходят: не больше %2 знаков.").arg(Units.left(40)).arg(MostUnitChars),
                         Text("«%1»").arg(Scope->Units()));
        return false;
    }
    FHost.EndDragInPlace();
    FHost.EditCurrent([&](TCustomScope& Current) { Current.SetUnits(Units); });
    return true;
}

bool TEditCommands::TypeLeft(const QString& Typed)
{
    return TypePlace(Typed, true);
}

bool TEditCommands::TypeTop(const QString& Typed)
{
    return TypePlace(Typed, false);
}

bool TEditCommands::TypePlace(const QString& Typed, bool Horizontal)
{
    if (!Scope)
        return false;
    const QString Field = Horizontal ? Text("Слева") : Text("Сверху");
    const QString Number = Typed.trimmed();
    bool IsNumber = false;
    const int Value = Number.toInt(&IsNumber);
    const QString Kept = QString::number(Horizontal ? Scope->Left() : Scope->Top());
    if (!IsNumber) {
        FHost.SayRefused(Text("%1: «%2» — не целое число пикселей.").arg(Field, Number.left(40)), Kept);
        return false;
    }
    // The places an indicator takes: its corner on the picture, the far edges included.
    const int Limit = Horizontal ? FHost.View().Image()->Width() : FHost.View().Image()->Height();
    if (Value < 0 || Value > Limit) {
        FHost.SayRefused(Text("%1: %2 — вне картинки, нужно от 0 до %3 пикселей.").arg(Field).arg(Value).arg(Limit),
                         Kept);
        return false;
    }
    FHost.EndDragInPlace();
    const int Left = Horizontal ? Value : Scope->Left();
    const int Top = Horizontal ? Scope->Top() : Value;
    FHost.EditCurrent([&](TCustomScope& Current) { Current.SetPosition(Left, Top); });
    FHost.ShowDragPoint(Scope->Left(), Scope->Top());
    return true;
}
