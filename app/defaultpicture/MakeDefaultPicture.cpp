// Draws the workbench's default picture, an instrument control panel, and writes it as a
// 24-bit baseline JPEG.  Usage: make_default_picture OUTPUT.jpg
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <random>

namespace {

// The picture's size in pixels, used for the image, the background gradient, the streaks and the
// frame.
constexpr int PictureWidth = 800;
constexpr int PictureHeight = 480;
// On libjpeg's 0 to 100 quality scale, passed to jpeg_set_quality.
constexpr int Quality = 90;

// Base colour of the panel: the background gradient runs from a lighter to a darker Steel, and the
// streaks vary it.
const QColor Steel(74, 84, 96);
// Light colour for labels drawn on the steel.
const QColor Ink(225, 230, 236);

// Sizes are in pixels, not points, so the layout does not depend on the screen's resolution.
QFont Font(int PixelSize, bool Bold = false)
{
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(PixelSize);
    F.setBold(Bold);
    return F;
}

void Screw(QPainter& P, QPointF C)
{
    // The gradient's centre is offset up and left, so the screw head looks lit from that side. The
    // slot line drawn below is slanted.
    QRadialGradient G(C - QPointF(2, 2), 7);
    G.setColorAt(0, QColor(210, 214, 220));
    G.setColorAt(1, QColor(90, 96, 104));
    P.setPen(QPen(QColor(40, 44, 50), 1));
    P.setBrush(G);
    P.drawEllipse(C, 6, 6);
    P.setPen(QPen(QColor(50, 54, 60), 1.6));
    P.drawLine(C + QPointF(-4, 2), C + QPointF(4, -2));
}

// A sunken window in the panel, where an indicator or a display sits.
void Recess(QPainter& P, const QRectF& R, qreal Radius, const QColor& Inside)
{
    // Three rounded rectangles, each painted over the last. First a dark rim 3 px out, then a
    // lighter one shifted down and right (adjusted -1,-1,3,3) that shows only on the lower and
    // right edges, then the inside.
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(30, 34, 40));
    P.drawRoundedRect(R.adjusted(-3, -3, 3, 3), Radius + 3, Radius + 3);
    P.setBrush(QColor(120, 130, 142));
    P.drawRoundedRect(R.adjusted(-1, -1, 3, 3), Radius + 1, Radius + 1);
    P.setBrush(Inside);
    P.drawRoundedRect(R, Radius, Radius);
}

// Fraction runs from 0 at the scale's start to 1 at its end. It sets the needle's angle only.
void Gauge(QPainter& P, QPointF C, qreal R, const QString& Title, const QString& Units, qreal Fraction)
{
    QRadialGradient Face(C, R);
    Face.setColorAt(0, QColor(250, 248, 238));
    Face.setColorAt(1, QColor(214, 210, 196));
    P.setPen(QPen(QColor(28, 30, 34), 5));
    P.setBrush(Face);
    P.drawEllipse(C, R, R);

    // 240 degrees of scale, from lower left to lower right, with a red end zone.
    const qreal Start = 210, Sweep = 240;
    P.setPen(QPen(QColor(200, 40, 30), 6, Qt::SolidLine, Qt::FlatCap));
    P.setBrush(Qt::NoBrush);
    const QRectF Band(C.x() - R + 14, C.y() - R + 14, 2 * R - 28, 2 * R - 28);
    // drawArc takes sixteenths of a degree, counterclockwise from 3 o'clock. It starts at 210 -
    // 240 = -30° (the scale's end) and spans 0.2 × 240 = 48°, so the red zone covers the top fifth
    // of the scale.
    P.drawArc(Band, int((Start - Sweep) * 16), int(Sweep * 0.2 * 16));
    P.setFont(Font(int(R / 6)));
    // 51 ticks: every tenth is major and labelled I × 2, giving 0, 20, … 100.
    for (int I = 0; I <= 50; ++I) {
        const qreal A = (Start - Sweep * I / 50.0) * M_PI / 180;
        const QPointF Dir(std::cos(A), -std::sin(A));
        const bool Major = I % 10 == 0;
        P.setPen(QPen(QColor(30, 30, 30), Major ? 2.2 : 1));
        // Minor ticks run from R-10 to R-16, major ones to R-22.
        P.drawLine(C + Dir * (R - 10), C + Dir * (R - (Major ? 22 : 16)));
        if (Major) {
            const QPointF T = C + Dir * (R - 34);
            P.drawText(QRectF(T.x() - 14, T.y() - 8, 28, 16), Qt::AlignCenter, QString::number(I * 2));
        }
    }
    P.setFont(Font(int(R / 6.5), true));
    P.drawText(QRectF(C.x() - R, C.y() + R * 0.28, 2 * R, R * 0.25), Qt::AlignCenter, Units);

    // Same mapping as the ticks. For Fraction 0.42 the needle points at 210 - 100.8 = 109.2°, a
    // little left of straight up. A 12 px tail sticks out opposite.
    const qreal A = (Start - Sweep * Fraction) * M_PI / 180;
    P.setPen(QPen(QColor(190, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(C - QPointF(std::cos(A), -std::sin(A)) * 12, C + QPointF(std::cos(A), -std::sin(A)) * (R - 18));
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(40, 40, 44));
    // The hub is drawn after the needle, so it covers the needle's root.
    P.drawEllipse(C, 7, 7);

    P.setPen(Ink);
    P.setFont(Font(13, true));
    P.drawText(QRectF(C.x() - R - 20, C.y() + R + 8, 2 * R + 40, 18), Qt::AlignCenter, Title);
}

// Up sends the lever 26 px above the nut, otherwise 26 px below it. The label always sits under
// the nut.
void Toggle(QPainter& P, QPointF C, bool Up, const QString& Label)
{
    P.setPen(QPen(QColor(30, 32, 36), 1));
    QRadialGradient Nut(C, 14);
    Nut.setColorAt(0, QColor(200, 204, 210));
    Nut.setColorAt(1, QColor(110, 116, 124));
    P.setBrush(Nut);
    P.drawEllipse(C, 13, 13);
    const QPointF Tip = C + QPointF(0, Up ? -26 : 26);
    P.setPen(QPen(QColor(215, 218, 224), 6, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(C, Tip);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(235, 236, 240));
    P.drawEllipse(Tip, 5, 5);
    P.setPen(Ink);
    P.setFont(Font(11));
    P.drawText(QRectF(C.x() - 40, C.y() + 32, 80, 16), Qt::AlignCenter, Label);
}

void Lamp(QPainter& P, QPointF C, const QColor& Colour, bool On, const QString& Label)
{
    P.setPen(QPen(QColor(25, 27, 30), 3));
    QRadialGradient G(C - QPointF(3, 3), 12);
    // A lit lamp goes from a lighter centre to its own colour. An unlit one is the same colour
    // darkened.
    G.setColorAt(0, On ? Colour.lighter(170) : Colour.darker(260));
    G.setColorAt(1, On ? Colour : Colour.darker(400));
    P.setBrush(G);
    P.drawEllipse(C, 10, 10);
    P.setPen(Ink);
    P.setFont(Font(11));
    P.drawText(QRectF(C.x() - 40, C.y() + 14, 80, 16), Qt::AlignCenter, Label);
}

void PushButton(QPainter& P, QPointF C, const QColor& Colour, const QString& Label)
{
    // A grey bezel of radius 20, then a coloured cap of radius 15 over it. The label goes below
    // the bezel.
    P.setPen(QPen(QColor(25, 27, 30), 2));
    P.setBrush(QColor(150, 156, 164));
    P.drawEllipse(C, 20, 20);
    QRadialGradient G(C - QPointF(4, 4), 18);
    G.setColorAt(0, Colour.lighter(150));
    G.setColorAt(1, Colour.darker(130));
    P.setBrush(G);
    P.drawEllipse(C, 15, 15);
    P.setPen(Ink);
    P.setFont(Font(11, true));
    P.drawText(QRectF(C.x() - 45, C.y() + 24, 90, 16), Qt::AlignCenter, Label);
}

void Display(QPainter& P, const QRectF& R, const QString& Text)
{
    Recess(P, R, 3, QColor(18, 34, 22));
    P.setPen(QColor(90, 255, 120));
    QFont F(QStringLiteral("DejaVu Sans Mono"));
    // The digits take 62% of the window's height, so a 40 px display uses a 24 px font.
    F.setPixelSize(int(R.height() * 0.62));
    F.setBold(true);
    P.setFont(F);
    // Right-aligned with a 6 px margin, like a numeric readout.
    P.drawText(R.adjusted(6, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, Text);
}

QImage DrawPanel()
{
    // RGB888 holds exactly three bytes per pixel in R, G, B order. That matches JCS_RGB with three
    // components in WriteJpeg, so scan lines go to libjpeg as they are.
    QImage Image(PictureWidth, PictureHeight, QImage::Format_RGB888);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient Back(0, 0, 0, PictureHeight);
    Back.setColorAt(0, Steel.lighter(118));
    Back.setColorAt(1, Steel.darker(118));
    P.fillRect(Image.rect(), Back);

    // Brushed metal: faint horizontal streaks from a fixed seed, the same picture every run.
    std::mt19937 Random(1971);
    // Columns start at -200, so a streak may begin off the left edge and enter the picture
    // partway.
    std::uniform_int_distribution<int> Row(0, PictureHeight - 1), Shade(-10, 10), Length(40, 400),
        Column(-200, PictureWidth);
    for (int I = 0; I < 1400; ++I) {
        const int Y = Row(Random), X = Column(Random), S = Shade(Random);
        // Each channel is kept within 0 to 255 after the shade is added. Alpha 90 keeps each
        // streak faint over the gradient.
        P.setPen(QColor(std::clamp(Steel.red() + S, 0, 255), std::clamp(Steel.green() + S, 0, 255),
                        std::clamp(Steel.blue() + S, 0, 255), 90));
        P.drawLine(X, Y, X + Length(Random), Y);
    }

    // Frame and screws.
    P.setPen(QPen(QColor(28, 32, 38), 4));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(2, 2, PictureWidth - 4, PictureHeight - 4));
    P.setPen(QPen(QColor(140, 150, 162), 1));
    P.drawRect(QRectF(6, 6, PictureWidth - 12, PictureHeight - 12));
    // One screw 20 px in from each corner.
    for (const QPointF C : {QPointF(20, 20), QPointF(PictureWidth - 20, 20), QPointF(20, PictureHeight - 20),
                            QPointF(PictureWidth - 20, PictureHeight - 20)})
        Screw(P, C);

    // Name plate.
    Recess(P, QRectF(250, 18, 300, 34), 4, QColor(214, 206, 170));
    P.setPen(QColor(40, 36, 28));
    P.setFont(Font(16, true));
    // The text uses the recess's own rectangle, so it is centred on the plate.
    P.drawText(QRectF(250, 18, 300, 34), Qt::AlignCenter, QStringLiteral("ПУЛЬТ КОНТРОЛЯ  П-3"));

    // The two gauges mirror each other: x 120 and 680 = 800 - 120.
    Gauge(P, QPointF(120, 170), 82, QStringLiteral("ДАВЛЕНИЕ"), QStringLiteral("кгс/см²"), 0.42);
    Gauge(P, QPointF(680, 170), 82, QStringLiteral("ТЕМПЕРАТУРА"), QStringLiteral("°C"), 0.68);

    // The free windows in the middle, where indicators are tried out.
    Recess(P, QRectF(248, 78, 304, 168), 6, QColor(52, 60, 70));
    P.setPen(QColor(170, 180, 192));
    P.setFont(Font(11));
    // The caption sits just under the window, which ends at 78 + 168 = 246.
    P.drawText(QRectF(248, 250, 304, 16), Qt::AlignCenter, QStringLiteral("ПОЛЕ ИНДИКАТОРОВ"));

    // The displays mirror each other too: 60 and 590, where 590 + 150 = 740 = 800 - 60.
    Display(P, QRectF(60, 300, 150, 40), QStringLiteral("12.47"));
    Display(P, QRectF(590, 300, 150, 40), QStringLiteral("0386"));
    P.setPen(Ink);
    P.setFont(Font(11));
    P.drawText(QRectF(60, 344, 150, 16), Qt::AlignCenter, QStringLiteral("НАПРЯЖЕНИЕ, В"));
    P.drawText(QRectF(590, 344, 150, 16), Qt::AlignCenter, QStringLiteral("ОБОРОТЫ, об/мин"));

    Lamp(P, QPointF(300, 310), QColor(40, 200, 60), true, QStringLiteral("СЕТЬ"));
    Lamp(P, QPointF(370, 310), QColor(240, 200, 30), false, QStringLiteral("ПРЕДУПР."));
    Lamp(P, QPointF(440, 310), QColor(230, 40, 30), false, QStringLiteral("АВАРИЯ"));
    Lamp(P, QPointF(510, 310), QColor(60, 120, 240), true, QStringLiteral("СВЯЗЬ"));

    Toggle(P, QPointF(100, 410), true, QStringLiteral("НАСОС 1"));
    Toggle(P, QPointF(190, 410), false, QStringLiteral("НАСОС 2"));
    Toggle(P, QPointF(280, 410), true, QStringLiteral("ВЕНТИЛЬ"));
    PushButton(P, QPointF(470, 405), QColor(40, 170, 60), QStringLiteral("ПУСК"));
    PushButton(P, QPointF(560, 405), QColor(200, 40, 30), QStringLiteral("СТОП"));
    PushButton(P, QPointF(650, 405), QColor(230, 190, 40), QStringLiteral("СБРОС"));
    // Painting is ended before the image is returned.
    P.end();
    return Image;
}

// Returns false when the file cannot be opened or closing it fails.
bool WriteJpeg(const QImage& Image, const char* FileName)
{
    FILE* File = std::fopen(FileName, "wb");
    if (!File)
        return false;
    jpeg_compress_struct Info{};
    jpeg_error_mgr Errors{};
    Info.err = jpeg_std_error(&Errors);  // a fatal error ends this little program
    jpeg_create_compress(&Info);
    jpeg_stdio_dest(&Info, File);
    Info.image_width = JDIMENSION(Image.width());
    Info.image_height = JDIMENSION(Image.height());
    Info.input_components = 3;
    Info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&Info);
    // TRUE limits the quantization tables to baseline values, which keeps the file baseline JPEG.
    jpeg_set_quality(&Info, Quality, TRUE);
    // TRUE writes all tables into the file.
    jpeg_start_compress(&Info, TRUE);
    while (Info.next_scanline < Info.image_height) {
        // JSAMPROW is a pointer to non-const, so the row's const is cast away; compression only
        // reads the row.
        JSAMPROW Row = const_cast<JSAMPROW>(Image.constScanLine(int(Info.next_scanline)));
        jpeg_write_scanlines(&Info, &Row, 1);
    }
    // Flushes the remaining compressed data before the compressor is destroyed. The fclose result
    // below then reports any write error at that last flush.
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    return std::fclose(File) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exits with 2 on wrong usage, 1 when the file cannot be written, 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    // Lets the program run without a display. A platform already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A QGuiApplication must exist before QPainter can draw text with fonts.
    QGuiApplication App(argc, argv);
    if (!WriteJpeg(DrawPanel(), argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
