#pragma once

#include <QLabel>
#include <QStatusBar>

// The window's status bar: on the left the result of the last load or save (the picture
// service writes its own texts there), on the right the picture's file and size and the zoom.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* Parent = nullptr);

    QLabel* ResultPanel() const { return FResult; }
    QLabel* PicturePanel() const { return FPicture; }
    QLabel* ZoomPanel() const { return FZoom; }
    QLabel* LinkPanel() const { return FLink; }

    void ShowResult(const QString& Text);
    // FileName empty: a picture that came from no file.
    void ShowPicture(const QString& FileName, int Width, int Height);
    // The view's zoom, 1 at 100 %.
    void ShowZoom(double Zoom);
    // What drives the indicators (the broker's link, a replay, the recording); empty: nothing.
    void ShowLink(const QString& Text);

private:
    QLabel* FResult;
    QLabel* FPicture;
    QLabel* FZoom;
    QLabel* FLink;
};
