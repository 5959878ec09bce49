// The operator's keys, the zoom that follows the window, the mouse that only pans, and drops.
#include "codecs/SystemReason.h"
#include "prompts/Prompt.h"
#include "pictureview/ImageView.h"
#include "operator/window/PanelWindow.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>

#include <exception>

namespace {

// A zoom needs the picture's reduced copies, which may not fit in memory: the zoom then stays.
template <class TAction> void Guarded(TPrompt* Prompt, QTextStream& Err, TAction Action)
{
    // Whatever the action did before throwing stays done; only the error text reaches the user.
    try {
        Action();
    } catch (const std::exception& Error) {
        if (Prompt)
            Prompt->ErrorBox(ExceptionText(Error));
        else
            Err << ExceptionText(Error) << "\n" << Qt::flush;
    }
}

}  // namespace

void TPanelWindow::CreateActions()
{
    // Each key set gets a window-level action, and every slot runs through Guarded, so an
    // exception such as a failed zoom shows an error box instead of escaping from the event loop.
    const auto Add = [this](const QList<QKeySequence>& Keys, auto Slot) {
        auto* Action = new QAction(this);
        Action->setShortcuts(Keys);
        addAction(Action);
        connect(Action, &QAction::triggered, this, [this, Slot] { Guarded(FPrompt, FErr, Slot); });
    };
    Add({QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { OpenDesignClick(); });
    Add({QKeySequence(Qt::Key_F11)}, [this] { ToggleFullScreen(); });
    Add({QKeySequence(Qt::Key_Escape)}, [this] {
        // Escape only leaves full screen; in a normal window it does nothing.
        if (isFullScreen())
            ToggleFullScreen();
    });
    Add({QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });
    Add({QKeySequence(Qt::Key_F9)}, [this] { ToggleAlarmList(); });
    // Plus without Shift on most keyboards.
    Add({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { FView->ZoomIn(); });
    Add({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { FView->ZoomOut(); });
    Add({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] {
        // Ctrl+0 returns to fit mode, so later resizes refit the picture again.
        FFit = true;
        Fit();
    });
    // Because FFitting is false here, OnZoomChange clears fit mode.
    Add({QKeySequence(Qt::CTRL | Qt::Key_1)}, [this] { FView->SetZoom(1.0); });
}

void TPanelWindow::Fit()
{
    // FFitting lets OnZoomChange keep fit mode. It is reset before rethrowing, so a failed fit
    // does not make later user zooms count as fitting.
    FFitting = true;
    try {
        FView->ZoomToFit();
    } catch (...) {
        FFitting = false;
        throw;
    }
    FFitting = false;
}

void TPanelWindow::ToggleFullScreen()
{
    // The geometry too: a kiosk's bare X session has no window manager to honour the state.
    if (isFullScreen()) {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        if (FNormalGeometry.isValid())
            setGeometry(FNormalGeometry);
    } else {
        // Saved so that leaving full screen can restore the window's place when the window manager
        // does not.
        FNormalGeometry = geometry();
        setGeometry(screen()->geometry());  // first: a new geometry would end the state
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    RefreshStatus();
}

void TPanelWindow::OpenDesignClick()
{
    const QString Dir = FDesign.isEmpty() ? QString() : QFileInfo(FDesign).absolutePath();
    QString Name;
    if (!FPrompt || !FPrompt->OpenDesignDialog(Dir, Name) || Name.isEmpty())
        return;
    QString Error;
    if (!OpenDesign(Name, Error))
        ShowError(Error);
}

void TPanelWindow::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange)
        RefreshStatus();
}

bool TPanelWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    // Refits only in fit mode. Guarded catches the error here, since a resize does not come
    // through an action.
    if (Watched == FScroll && Event->type() == QEvent::Resize && FFit)
        Guarded(FPrompt, FErr, [this] { Fit(); });
    if (Watched == FView)
        return PanEvent(Event);
    return QMainWindow::eventFilter(Watched, Event);
}

bool TPanelWindow::PanEvent(QEvent* Event)
{
    // Every button drags the picture; nothing on the panel answers the mouse.
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        FPanning = true;
        // Global positions are used so the deltas do not shift as the view scrolls under the
        // cursor.
        FPanFrom = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
        FPressAt = FPanFrom;
        FView->setCursor(Qt::ClosedHandCursor);
        return true;
    case QEvent::MouseMove: {
        if (!FPanning)
            return true;
        const QPoint At = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
        QScrollBar* H = FScroll->horizontalScrollBar();
        QScrollBar* V = FScroll->verticalScrollBar();
        // Dragging 10 px to the right lowers the horizontal value by 10, so the picture follows
        // the mouse; the scroll bars clamp values outside their range.
        H->setValue(H->value() - (At.x() - FPanFrom.x()));
        V->setValue(V->value() - (At.y() - FPanFrom.y()));
        FPanFrom = At;
        return true;
    }
    case QEvent::MouseButtonRelease:
        // buttons() tells which buttons are still held after this release, so panning ends only
        // when the last button comes up.
        if (static_cast<QMouseEvent*>(Event)->buttons() == Qt::NoButton) {
            FPanning = false;
            FView->unsetCursor();
            // A press and release in one place is a click on what lies there.
            const auto* Mouse = static_cast<QMouseEvent*>(Event);
            // Under 4 px of Manhattan distance counts as a click: moving 2 px right and 1 px down
            // gives 3, so it is a click. A click selects the alarm, and with Ctrl it adds the
            // trend beside those shown.
            if ((Mouse->globalPosition().toPoint() - FPressAt).manhattanLength() < 4) {
                const QPoint At = FView->PictureAt(Mouse->position());
                PictureClicked(At);
                OpenTrendAt(At, Mouse->modifiers().testFlag(Qt::ControlModifier));
            }
        }
        return true;
    // Other events, such as the view's paint events, go on to the view as usual.
    default: return false;
    }
}

std::optional<QString> TPanelWindow::DroppedDesign(const QDropEvent& Event)
{
    const QMimeData* Data = Event.mimeData();
    // Only exactly one local file is accepted, and below, only with the suffix scope in any letter
    // case.
    if (!Data || !Data->hasUrls() || Data->urls().size() != 1 || !Data->urls().first().isLocalFile())
        return std::nullopt;
    const QString File = Data->urls().first().toLocalFile();
    if (QFileInfo(File).suffix().compare(QLatin1String("scope"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return File;
}

void TPanelWindow::dragEnterEvent(QDragEnterEvent* Event)
{
    // Other drags are not accepted, so the window offers no drop for them.
    if (DroppedDesign(*Event))
        Event->acceptProposedAction();
}

void TPanelWindow::dropEvent(QDropEvent* Event)
{
    const std::optional<QString> File = DroppedDesign(*Event);
    if (!File)
        return;
    // The drop is accepted before opening, and a failed open is reported afterwards through
    // ShowError.
    Event->acceptProposedAction();
    QString Error;
    if (!OpenDesign(*File, Error))
        ShowError(Error);
}
