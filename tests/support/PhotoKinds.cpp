/*
 * Draws repeatable test pictures and pairs each picture kind with JPEG encoding options. Each
 * scene seeds its own generator from Seed and draws in raster order, so the same size and seed
 * give the same pixels. Noisy, Chroma444 and Restarts share one fractal scene with grain 17 and
 * differ only in KindEncodeOptions. Smooth and Detail have scenes of their own.
 */
#include "support/PhotoKinds.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// A small fast generator, the same on every platform.
struct TRandom {
    std::uint32_t State;
    explicit TRandom(std::uint32_t Seed) : State(Seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t Next()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    // Divides the top 24 bits of a draw by 2^24, which gives a value in [0, 1).
    double Unit() { return double(Next() >> 8) / double(1u << 24); }
};

// Value noise on a lattice of Cell pixels: a hash of the corners, smoothly interpolated.
double LatticeValue(std::int64_t X, std::int64_t Y, std::uint32_t Seed)
{
    // Hashes the corner coordinates with the seed. The low 16 bits over 65535 give a value in [0,
    // 1].
    std::uint32_t H = std::uint32_t(X) * 374761393u + std::uint32_t(Y) * 668265263u + Seed * 2246822519u;
    H = (H ^ (H >> 13)) * 1274126177u;
    return double((H ^ (H >> 16)) & 0xFFFF) / 65535.0;
}

double ValueNoise(double X, double Y, std::uint32_t Seed)
{
    const double Fx = std::floor(X), Fy = std::floor(Y);
    const auto Ix = std::int64_t(Fx), Iy = std::int64_t(Fy);
    double Tx = X - Fx, Ty = Y - Fy;
    // Smoothstep 3t² − 2t³ flattens the slope at the cell edges. For example, X = 2.25 gives Tx =
    // 0.25, which becomes 0.15625. The bilinear mix of four corners then keeps the result in [0,
    // 1].
    Tx = Tx * Tx * (3 - 2 * Tx);
    Ty = Ty * Ty * (3 - 2 * Ty);
    const double A = LatticeValue(Ix, Iy, Seed), B = LatticeValue(Ix + 1, Iy, Seed);
    const double C = LatticeValue(Ix, Iy + 1, Seed), D = LatticeValue(Ix + 1, Iy + 1, Seed);
    return (A + (B - A) * Tx) * (1 - Ty) + (C + (D - C) * Tx) * Ty;
}

// Fractal terrain: octaves of value noise from a twentieth of the picture down to a few pixels,
// coloured from water through grass and rock to snow, with sensor noise of Grain levels.
QImage FractalScene(int Width, int Height, std::uint32_t Seed, int Grain)
{
    QImage Image(Width, Height, QImage::Format_RGB888);
    TRandom Random(Seed);
    // For example, a 2000 x 1000 picture has Base 100, so the six octaves have cells of about 100,
    // 48, 23, 11, 5 and 2.4 pixels.
    const double Base = std::max(Width, Height) / 20.0;
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Row = Image.scanLine(Y);
        for (int X = 0; X < Width; ++X) {
            double Sum = 0, Amplitude = 0.5, Scale = 1.0 / Base;
            for (int Octave = 0; Octave < 6; ++Octave) {
                Sum += Amplitude * ValueNoise(X * Scale, Y * Scale, Seed + std::uint32_t(Octave));
                Amplitude *= 0.55;
                Scale *= 2.1;
            }
            // The amplitudes add up to about 1.08, so the stretch needs the clamp. Below 0.4 is
            // blue water and up to 0.7 is green. Above that the colour rises to (250, 250, 250) at
            // H = 1.
            const double H = std::clamp(Sum * 1.15, 0.0, 1.0);
            const double R = H < 0.4 ? 40 + 60 * H : H < 0.7 ? 70 + 120 * (H - 0.4) : 120 + 130 * (H - 0.7) / 0.3;
            const double G = H < 0.4 ? 80 + 120 * H : H < 0.7 ? 150 - 40 * (H - 0.4) : 110 + 140 * (H - 0.7) / 0.3;
            const double B = H < 0.4 ? 150 + 60 * H : H < 0.7 ? 60 + 20 * (H - 0.4) : 90 + 160 * (H - 0.7) / 0.3;
            const double Channels[3] = {R, G, B};
            for (int K = 0; K < 3; ++K) {
                // Each channel takes its own draw, uniform in [−Grain, Grain], so grain 17 gives
                // 35 values. Grain 0 draws nothing.
                const int Noise = Grain ? int(Random.Next() % std::uint32_t(2 * Grain + 1)) - Grain : 0;
                Row[X * 3 + K] = uchar(std::clamp(int(Channels[K]) + Noise, 0, 255));
            }
        }
    }
    return Image;
}

QImage SmoothScene(int Width, int Height, std::uint32_t Seed)
{
    QImage Image(Width, Height, QImage::Format_RGB888);
    TRandom Random(Seed);
    const double Cx = Random.Unit() * Width, Cy = Random.Unit() * Height;
    const double Reach = std::hypot(double(Width), double(Height));
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Row = Image.scanLine(Y);
        for (int X = 0; X < Width; ++X) {
            const double D = std::hypot(X - Cx, Y - Cy) / Reach;
            // V runs from 0 on the top row to 1 on the bottom one, and max keeps a one-row picture
            // from dividing by zero. D is the distance to a random centre over the diagonal.
            const double V = double(Y) / std::max(1, Height - 1);
            Row[X * 3] = uchar(std::clamp(int(60 + 150 * V + 30 * D), 0, 255));
            Row[X * 3 + 1] = uchar(std::clamp(int(120 + 80 * D - 40 * V), 0, 255));
            Row[X * 3 + 2] = uchar(std::clamp(int(220 - 120 * V), 0, 255));
        }
    }
    return Image;
}

// Lines of glyphs of 5 x 7 dots, a different random pattern each, on paper, with thin lines over them.
QImage DetailScene(int Width, int Height, std::uint32_t Seed)
{
    QImage Image(Width, Height, QImage::Format_RGB888);
    Image.fill(QColor(246, 243, 232));
    TRandom Random(Seed);
    // Dots of 2 x 2 pixels: a glyph is 10 x 14, a line of text 24 pixels high.
    constexpr int Cell = 13, LineHeight = 24;
    for (int Top = 4; Top + LineHeight <= Height; Top += LineHeight) {
        for (int Left = 4; Left + Cell <= Width; Left += Cell) {
            if (Random.Next() % 6 == 0)
                continue;  // a space between words
            // ANDing two draws leaves each bit set with chance 1/4, which gives sparse glyphs.
            const std::uint32_t Glyph = Random.Next() & Random.Next();
            for (int Dy = 0; Dy < 14; ++Dy)
                for (int Dx = 0; Dx < 10; ++Dx)
                    if ((Glyph >> ((Dy / 2 * 5 + Dx / 2) % 32)) & 1) {
                        uchar* P = Image.scanLine(Top + Dy) + (Left + Dx) * 3;
                        P[0] = 20, P[1] = 24, P[2] = 40;
                    }
        }
    }
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    // Draws 600 antialiased lines, 0.6 to 1.6 pixels wide with random hues, after the glyphs so
    // that they cross them.
    for (int I = 0; I < 600; ++I) {
        const QColor Ink = QColor::fromHsv(int(Random.Next() % 360), 200, 160);
        Painter.setPen(QPen(Ink, 0.6 + Random.Unit()));
        Painter.drawLine(
            QLineF(Random.Unit() * Width, Random.Unit() * Height, Random.Unit() * Width, Random.Unit() * Height));
    }
    return Image;
}

}  // namespace

const std::vector<TPhotoKindInfo>& PhotoKinds()
{
    static const std::vector<TPhotoKindInfo> Kinds = {{TPhotoKind::Smooth, "smooth"},
                                                      {TPhotoKind::Noisy, "noisy"},
                                                      {TPhotoKind::Detail, "detail"},
                                                      {TPhotoKind::Chroma444, "444"},
                                                      {TPhotoKind::Restarts, "restarts"}};
    return Kinds;
}

QImage MakeKindPicture(TPhotoKind Kind, int Width, int Height, std::uint32_t Seed)
{
    switch (Kind) {
    case TPhotoKind::Smooth: return SmoothScene(Width, Height, Seed);
    case TPhotoKind::Detail: return DetailScene(Width, Height, Seed);
    case TPhotoKind::Noisy:
    case TPhotoKind::Chroma444:
    case TPhotoKind::Restarts: break;
    }
    // The three fractal kinds, and any value outside the enum, get the fractal scene.
    return FractalScene(Width, Height, Seed, 17);
}

TJpegEncodeOptions KindEncodeOptions(TPhotoKind Kind)
{
    TJpegEncodeOptions Options;
    Options.Quality = 90;
    Options.Full444 = Kind == TPhotoKind::Chroma444;
    // All kinds use quality 90. Only Chroma444 keeps full-resolution colour, and only Restarts
    // adds a restart marker after each MCU row.
    Options.RestartRows = Kind == TPhotoKind::Restarts ? 1 : 0;
    return Options;
}
