#pragma once

#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"

#include <functional>

// The picture control's model: the control's own size, kept apart from its picture's
// size, and the picture bitmap that indicators paint into.
class TImage {
public:
    TImage(int Width = 0, int Height = 0);
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetWidth(int Value);
    void SetHeight(int Value);

    TBitmap& Picture() { return FPicture; }
    const TBitmap& Picture() const { return FPicture; }
    TCanvas& Canvas() { return FPicture.Canvas(); }

    // Each rectangle of the picture that changed, clipped to the picture.
    std::function<void(const TRect&)> OnPictureChange;
    // The control's size changed.
    std::function<void()> OnResize;

private:
    int FWidth;
    int FHeight;
    TBitmap FPicture;
};
