/*
 * Moves windows into the free area of the screen that holds the main window. KeptInside does the
 * geometry and KeepOnScreenOf applies it to a window once. TShownWatch, attached by
 * KeepOnScreenWhenShown, repeats this on each show and on each resize of a visible window.
 */
#include "prompts/OnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Watches one window's showing.
class TShownWatch : public QObject {
public:
    // Parented to Window, so the watch is deleted with it. FMain is a QPointer, so a deleted main
    // window stops the placing.
    TShownWatch(QWidget& Window, const QWidget& Main) : QObject(&Window), FWindow(&Window), FMain(&Main)
    {
        Window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // A message box takes its size in its own handling of the showing: its resizing counts too.
        const bool Placing = Event->type() == QEvent::Show || (Event->type() == QEvent::Resize && FWindow->isVisible());
        if (Watched == FWindow && Placing && FMain)
            KeepOnScreenOf(*FWindow, *FMain);
        // Never consumes the event, so the window shows and resizes as usual.
        return false;
    }

private:
    QWidget* FWindow;
    QPointer<const QWidget> FMain;
};

}  // namespace

QRect KeptInside(const QRect& Wanted, const QRect& Area)
{
    // A rectangle wider or taller than the area is cut to it, then clamped. For example, left 1900
    // and width 200 in an area from 0 to 1920 gives left 1720.
    const int Width = std::min(Wanted.width(), Area.width());
    const int Height = std::min(Wanted.height(), Area.height());
    const int Left = std::clamp(Wanted.left(), Area.left(), Area.left() + Area.width() - Width);
    const int Top = std::clamp(Wanted.top(), Area.top(), Area.top() + Area.height() - Height);
    return QRect(Left, Top, Width, Height);
}

void KeepOnScreenOf(QWidget& Window, const QWidget& Main)
{
    QScreen* Screen = Main.screen() ? Main.screen() : QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    // A window nobody has sized yet takes its size hint first, so the check sees its real size.
    if (!Window.testAttribute(Qt::WA_Resized))
        Window.adjustSize();
    // A window's own frame is known only once the desktop has drawn it.
    const QRect MainFrame = Main.frameGeometry(), MainClient = Main.geometry();
    const QMargins Frame(MainClient.left() - MainFrame.left(), MainClient.top() - MainFrame.top(),
                         MainFrame.right() - MainClient.right(), MainFrame.bottom() - MainClient.bottom());
    const QRect Client = Window.geometry();
    // The frame is added before fitting and removed after, so the whole framed window, not only
    // its client area, ends up on screen.
    const QRect Placed = KeptInside(Client.marginsAdded(Frame), Screen->availableGeometry()).marginsRemoved(Frame);
    if (Placed != Client)
        Window.setGeometry(Placed);
}

void KeepOnScreenWhenShown(QWidget& Window, const QWidget& Main)
{
    new TShownWatch(Window, Main);
}
