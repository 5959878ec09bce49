/*
 * Shows the wait cursor for as long as a TBusyCursor lives, and lets prompts take it away while
 * they are shown. Each TBusyCursor pushes one wait cursor onto Qt's override-cursor stack and pops
 * it in its destructor, keeping a shared count of how many are alive. Each TIdleCursorPrompt
 * method wraps its forwarded call in a TCursorPause. The pause pops one entry when the count is
 * above zero and pushes a wait cursor back when the call returns or throws.
 */
#include "app/window/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

// Number of TBusyCursor objects alive at once, shared by all of them; Busy reads it and nothing
// else changes it.
int TBusyCursor::FDepth = 0;

TBusyCursor::TBusyCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++FDepth;
}

TBusyCursor::~TBusyCursor()
{
    --FDepth;
    QGuiApplication::restoreOverrideCursor();
}

bool TBusyCursor::Busy()
{
    return FDepth > 0;
}

namespace {

// The busy cursor off while one box is shown, back on after it however it ends.
class TCursorPause {
public:
    // The busy state is taken once, so the destructor pushes back exactly what the constructor
    // popped, even if a busy cursor starts or ends during the box.
    TCursorPause() : FWasBusy(TBusyCursor::Busy())
    {
        if (FWasBusy)
            QGuiApplication::restoreOverrideCursor();
    }
    ~TCursorPause()
    {
        if (FWasBusy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    TCursorPause(const TCursorPause&) = delete;
    TCursorPause& operator=(const TCursorPause&) = delete;

private:
    bool FWasBusy;
};

}  // namespace

// Every forwarding method follows this shape: the pause lives until FReal's call has returned.
void TIdleCursorPrompt::ErrorBox(const QString& Text)
{
    TCursorPause Pause;
    FReal.ErrorBox(Text);
}

bool TIdleCursorPrompt::YesNoBox(const QString& Text)
{
    TCursorPause Pause;
    return FReal.YesNoBox(Text);
}

TPrompt::TSaveChoice TIdleCursorPrompt::SaveChangesBox(const QString& Text)
{
    TCursorPause Pause;
    return FReal.SaveChangesBox(Text);
}

void TIdleCursorPrompt::MessageBox(const QString& Text)
{
    TCursorPause Pause;
    FReal.MessageBox(Text);
}

bool TIdleCursorPrompt::SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex)
{
    TCursorPause Pause;
    return FReal.SaveFileDialog(Filter, FileName, FilterIndex);
}

bool TIdleCursorPrompt::OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName)
{
    TCursorPause Pause;
    return FReal.OpenFileDialog(InitialDir, Filter, FileName);
}

bool TIdleCursorPrompt::OpenDesignDialog(const QString& InitialDir, QString& FileName)
{
    TCursorPause Pause;
    return FReal.OpenDesignDialog(InitialDir, FileName);
}

bool TIdleCursorPrompt::SaveDesignDialog(const QString& InitialDir, QString& FileName)
{
    TCursorPause Pause;
    return FReal.SaveDesignDialog(InitialDir, FileName);
}

bool TIdleCursorPrompt::NumberDialog(const QString& Text, int Min, int Max, int& Value)
{
    TCursorPause Pause;
    return FReal.NumberDialog(Text, Min, Max, Value);
}
