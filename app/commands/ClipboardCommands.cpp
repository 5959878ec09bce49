// Copy and paste of the selected indicators through the system clipboard, within a window and
// between workbenches: the clipboard holds design text (IndicatorClipboard.h).
#include "app/commands/IndicatorClipboard.h"
#include "app/commands/EditCommands.h"
#include "app/Numbers.h"
#include "app/Utf8Text.h"
#include "panel/Panel.h"
#include "pictureview/ImageView.h"
#include "prompts/Prompt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <climits>

namespace {

// Adds in long long and clamps to int, so a shift near the int limits saturates instead of
// wrapping.
int Shifted(int Value, long long By)
{
    return int(std::clamp<long long>(Value + By, INT_MIN, INT_MAX));
}

// How far to move a span [Low, High) so it lies within [0, Limit), its start first.
long long IntoRange(long long Low, long long High, long long Limit)
{
    // The end is pulled back first, and the start wins if both cannot fit: span 90..130 in width
    // 100 moves by -30, and span -5..150 moves by +5, its end still past the limit.
    long long By = High > Limit ? Limit - High : 0;
    if (Low + By < 0)
        By = -Low;
    return By;
}

// True when any pasted indicator, moved by Step, would have its top-left exactly on that of an
// indicator already on the panel.
bool CornerTaken(const TPanel& Panel, const std::vector<TIndicatorDesign>& Pasted, int Step)
{
    for (const TIndicatorDesign& D : Pasted)
        for (int I = 0; I < Panel.Count(); ++I)
            if ((long long)Panel.At(I).Left() == D.Left + (long long)Step
                && (long long)Panel.At(I).Top() == D.Top + (long long)Step)
                return true;
    return false;
}

}  // namespace

void TEditCommands::CopyClick()
{
    const QStringList Ids = FHost.SelectedIds();
    // With nothing selected, the clipboard is left as it was.
    if (Ids.isEmpty())
        return;
    std::vector<TIndicatorDesign> Chosen;
    for (const TIndicatorDesign& D : FHost.CurrentDesign().Indicators)
        if (Ids.contains(D.Id))
            Chosen.push_back(D);
    // No bytes come back when a value cannot be written to a project; the clipboard then stays
    // unchanged.
    const std::optional<QByteArray> Bytes = IndicatorsToText(Chosen);
    if (!Bytes) {
        FHost.Prompt().MessageBox(Text("Индикаторы не скопированы: их значения нельзя записать в проект."));
        return;
    }
    // The clipboard takes ownership of the mime data; the same bytes go both as plain text and
    // under the workbench's own type.
    auto* Data = new QMimeData;
    Data->setText(QString::fromUtf8(*Bytes));
    Data->setData(QString::fromLatin1(IndicatorsMimeType), *Bytes);
    QGuiApplication::clipboard()->setMimeData(Data);
    FHost.ShowResult(Text("Скопировано индикаторов: %1").arg(Chosen.size()));
}

void TEditCommands::PasteClick()
{
    FHost.EndDragInPlace();
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    const QString Ours = QString::fromLatin1(IndicatorsMimeType);
    // The workbench's own type is read first, then plain text, so design text copied from
    // elsewhere goes to the same parser; no clipboard data gives empty bytes.
    const QByteArray Bytes = !Data ? QByteArray() : Data->hasFormat(Ours) ? Data->data(Ours) : Data->text().toUtf8();
    QString Message;
    std::optional<std::vector<TIndicatorDesign>> Pasted = IndicatorsFromText(Bytes, Message);
    if (!Pasted) {
        FHost.Prompt().MessageBox(Message);
        return;
    }
    QStringList Ids;
    for (TIndicatorDesign& D : *Pasted) {
        // Each id is made unique against the panel and against the ids already given in this
        // paste, so two pasted copies of one id cannot collide.
        D.Id = UniqueIndicatorId(D.Id,
                                 [&](const QString& Id) { return FHost.Panel().IndexOf(Id) >= 0 || Ids.contains(Id); });
        Ids.append(D.Id);
    }
    // Pasted again and again, each lands 10 pixels further than the last, none on a corner
    // another indicator already has.
    int Step = 10;
    // With copies already at +10 and +20, Step becomes 30; the search stops at 1000 and pastes
    // there even if that corner is taken.
    while (Step < 1000 && CornerTaken(FHost.Panel(), *Pasted, Step))
        Step += 10;
    QStringList Added;
    QStringList Corrected;
    for (TIndicatorDesign& D : *Pasted) {
        D.Left = Shifted(D.Left, Step);
        D.Top = Shifted(D.Top, Step);
        std::vector<TRangeCorrection> Corrections;
        // Corrections the panel makes to typed ranges are collected and shown in the status bar
        // after the count.
        if (!FHost.Panel().Add(D, TRangeEntry::Typed, &Corrections)) {
            // All or nothing: what came before it goes again.
            for (const QString& Id : std::as_const(Added))
                FHost.Panel().Remove(Id);
            FHost.Prompt().MessageBox(Text("Индикатор «%1» из буфера обмена не вставлен.").arg(D.Id));
            return;
        }
        Added.append(D.Id);
        for (const TRangeCorrection& C : Corrections)
            Corrected << D.Id + Text(": ") + CorrectionText(C, [](long double V) { return FloatToStr(V); });
    }
    // This runs only after every indicator is added, because it reads their sizes from the panel.
    KeepWithinPicture(Added);
    FHost.SelectGroup(Added);
    FHost.ShowResult(Text("Вставлено индикаторов: %1").arg(Added.size())
                     + (Corrected.isEmpty() ? QString() : Text(". ") + Corrected.join(QLatin1Char(' '))));
}

void TEditCommands::KeepWithinPicture(const QStringList& Ids)
{
    // From a larger picture, the group as a whole comes inside this one, its top-left first.
    long long Left = LLONG_MAX, Top = LLONG_MAX, Right = LLONG_MIN, Bottom = LLONG_MIN;
    // These are the joint bounds of the group; the right and bottom ends are in long long since
    // Left + Width can pass INT_MAX.
    for (const QString& Id : Ids) {
        const TCustomScope* S = FHost.Panel().Find(Id);
        Left = std::min<long long>(Left, S->Left());
        Top = std::min<long long>(Top, S->Top());
        Right = std::max(Right, (long long)S->Left() + S->Width());
        Bottom = std::max(Bottom, (long long)S->Top() + S->Height());
    }
    // One shift moves the whole group, so the indicators keep their places relative to one
    // another; a group wider than the picture ends with its left edge at 0.
    const long long Dx = IntoRange(Left, Right, FHost.View().Image()->Width());
    const long long Dy = IntoRange(Top, Bottom, FHost.View().Image()->Height());
    if (Dx == 0 && Dy == 0)
        return;
    for (const QString& Id : Ids)
        FHost.Panel().Edit(Id, [&](TCustomScope& S) { S.SetPosition(Shifted(S.Left(), Dx), Shifted(S.Top(), Dy)); });
}
