#pragma once

#include "graphics/GraphicsTypes.h"

#include <QFont>
#include <QString>

class TBitmap;
class QPainter;

class TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value < 1 ? 1 : Value; }
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value) { FStyle = Value; }
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value) { FMode = Value; }

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value) { FStyle = Value; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// Sizes are in points at 96 dpi, so metrics never depend on the screen (8 pt = 11 px).
class TFont {
public:
    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    int Size() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    bool Bold() const { return FBold; }
    void SetBold(bool Value) { FBold = Value; }

    int PixelSize() const;  // the em height in pixels
    QFont ToQFont() const;  // "Tahoma" falls back to DejaVu Sans where it is missing

private:
    QString FName = QStringLiteral("Tahoma");
    int FSize = 8;
    TColor FColor = clBlack;
    bool FBold = false;
};

// Draws on the pixels of one bitmap. Every figure clips to the bitmap; any coordinate,
// however far outside, is safe.
// Texts go through a cache shared by all canvases and not locked: draw text from the GUI
// thread only, also in a program that links this library.
class TCanvas {
public:
    explicit TCanvas(TBitmap& Owner);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    TBitmap& Bitmap() { return FOwner; }

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);  // leaves its end point unpainted
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R);
    void Ellipse(int X1, int Y1, int X2, int Y2);  // corners in either order
    void Ellipse(const TRect& R);
    // Counter-clockwise on the screen from the ray through (X3, Y3) to the ray through (X4, Y4).
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);

    void TextOut(int X, int Y, const QString& Text);  // always with a clear brush
    int TextWidth(const QString& Text) const;
    int TextHeight(const QString& Text) const;

    // Copies Source's SourceRect into DestRect of this canvas, stretching when the sizes differ.
    void CopyRect(const TRect& DestRect, TCanvas& Source, const TRect& SourceRect);

    int PenPosX() const { return FPenX; }
    int PenPosY() const { return FPenY; }

private:
    TBitmap& FOwner;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    int FPenX = 0;
    int FPenY = 0;
};
