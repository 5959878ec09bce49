/*
 * Holds the control's own size apart from its picture's size, and passes picture changes and
 * control resizes on to callbacks.
 */
#include "graphics/TImage.h"

TImage::TImage(int Width, int Height) : FWidth(Width < 0 ? 0 : Width), FHeight(Height < 0 ? 0 : Height)
{
    // OnPictureChange is looked up at each change, so it can be set after construction.
    FPicture.OnChange = [this](const TRect& R) {
        if (OnPictureChange)
            OnPictureChange(R);
    };
}

void TImage::SetWidth(int Value)
{
    Value = Value < 0 ? 0 : Value;
    // Values that clamp to the current size send no OnResize.
    if (Value == FWidth)
        return;
    FWidth = Value;
    if (OnResize)
        OnResize();
}

void TImage::SetHeight(int Value)
{
    Value = Value < 0 ? 0 : Value;
    if (Value == FHeight)
        return;
    FHeight = Value;
    if (OnResize)
        OnResize();
}
