/*
 * Lays captured frames out as a captioned grid image and writes that image to disk.
 * MakeContactSheet sizes every cell from the largest frame and the longest caption, and asks
 * SheetGrid for a near-square column count. It then paints each frame with a thin grey border and
 * its caption lines below. SaveContactSheet chooses a writer by extension: PNG and BMP go through
 * an atomic file committed only after a full write, and JPEG goes through WriteJpegFile.
 * CanSaveContactSheet runs the name and format checks up front without writing.
 */
#include "check/ContactSheet.h"

#include "check/CheckNumbers.h"
#include "codecs/AtomicFile.h"
#include "codecs/BmpFile.h"
#include "codecs/CodecError.h"
#include "codecs/JpegFile.h"
#include "codecs/SystemReason.h"

#include <QFileInfo>
#include <QFont>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Margin = 6;
constexpr int LineHeight = 14;
constexpr int MinCellWidth = 130;

QString Short(long double V)
{
    char Buffer[48];
    // Uses six significant digits in %g style, so both very small and very large values stay short
    // enough for one caption line.
    std::snprintf(Buffer, sizeof Buffer, "%.6Lg", V);
    return QString::fromLatin1(Buffer);
}

QColor ZoneSwatch(std::optional<TValueZone> Zone)
{
    // A missing zone gets pure red.
    if (!Zone)
        return QColor(255, 0, 0);
    const TColor C = ZoneColor(zpStandard, *Zone);
    return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));  // red in the low byte
}

}  // namespace

QStringList FrameCaption(const TTickRecord& R)
{
    return {QStringLiteral("такт %1").arg(R.Tick), QStringLiteral("вход %1").arg(Short(R.Input)),
            QStringLiteral("показ %1").arg(Short(R.Shown)), QString::fromLatin1(ZoneToken(R.Zone))};
}

TSheetGrid SheetGrid(int FrameCount, int FrameWidth, int FrameHeight, int CaptionLines)
{
    TSheetGrid G;
    // Zero or fewer frames leave every field at zero.
    if (FrameCount <= 0)
        return G;
    // A narrow frame still gets a cell wide enough for a caption line.
    G.CellWidth = std::max(FrameWidth, MinCellWidth) + 2 * Margin;
    G.CaptionTop = Margin + FrameHeight + 2;
    G.CellHeight = G.CaptionTop + CaptionLines * LineHeight + Margin;
    // Columns so that the sheet comes out near square.
    const double Ratio = double(G.CellHeight) / double(G.CellWidth);
    // With c columns and N/c rows, the sheet is square when c × CellWidth ≈ (N/c) × CellHeight,
    // that is c ≈ sqrt(N × CellHeight / CellWidth). Example: 10 frames of 100×80 with 4 lines give
    // 142×150 cells; sqrt(10 × 1.056) ≈ 3.25, so 4 columns and 3 rows. The clamp keeps the column
    // count between one and the number of frames.
    G.Columns = std::clamp(int(std::ceil(std::sqrt(FrameCount * Ratio))), 1, FrameCount);
    G.Rows = (FrameCount + G.Columns - 1) / G.Columns;
    return G;
}

QImage MakeContactSheet(const std::vector<TSheetFrame>& Frames)
{
    if (Frames.empty())
        return QImage();
    int W = 0, H = 0;
    // Starts at four, the standard caption's line count, so shorter panel captions never shrink a
    // cell below it. Every cell uses the largest frame's size, and a smaller frame sits at its
    // cell's top-left.
    int Lines = 4;
    for (const TSheetFrame& F : Frames) {
        W = std::max(W, F.Picture.width());
        H = std::max(H, F.Picture.height());
        Lines = std::max(Lines, int(F.Lines.size()));
    }
    const TSheetGrid G = SheetGrid(int(Frames.size()), W, H, Lines);
    QImage Sheet(G.Columns * G.CellWidth, G.Rows * G.CellHeight, QImage::Format_RGB888);
    Sheet.fill(QColor(255, 255, 255));

    QPainter P(&Sheet);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(11);
    P.setFont(Font);
    for (std::size_t I = 0; I < Frames.size(); ++I) {
        const TSheetFrame& F = Frames[I];
        const int X = int(I) % G.Columns * G.CellWidth;
        const int Y = int(I) / G.Columns * G.CellHeight;
        P.drawImage(X + Margin, Y + Margin, F.Picture);
        P.setPen(QColor(160, 160, 160));
        // The border sits one pixel outside the picture on every side.
        P.drawRect(X + Margin - 1, Y + Margin - 1, F.Picture.width() + 1, F.Picture.height() + 1);

        const bool Own = !F.Lines.isEmpty();
        const QStringList Caption = Own ? F.Lines : FrameCaption(F.Record);
        for (int L = 0; L < Caption.size(); ++L) {
            const int Top = Y + G.CaptionTop + L * LineHeight;
            int TextX = X + Margin;
            // Only the standard caption gets a swatch, and only on its last line, which holds the
            // zone token.
            if (!Own && L == Caption.size() - 1) {
                // The zone's colour beside its name.
                P.fillRect(TextX, Top + 2, 10, 10, ZoneSwatch(F.Record.Zone));
                TextX += 14;
            }
            P.setPen(Qt::black);
            P.drawText(QRect(TextX, Top, G.CellWidth - 2 * Margin, LineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       Caption[L]);
        }
    }
    // Painting is ended before the image is returned, so every drawing step has reached it.
    P.end();
    return Sheet;
}

std::optional<TSheetFormat> SheetFormatOf(const QString& FileName)
{
    const QString Suffix = QFileInfo(FileName).suffix().toLower();
    if (Suffix == QLatin1String("png"))
        return TSheetFormat::Png;
    if (Suffix == QLatin1String("jpg") || Suffix == QLatin1String("jpeg"))
        return TSheetFormat::Jpeg;
    if (Suffix == QLatin1String("bmp"))
        return TSheetFormat::Bmp;
    return std::nullopt;
}

QString SheetNameRule()
{
    return QStringLiteral("лист пишется в PNG, JPEG или BMP, и имя должно кончаться на .png, .jpg, .jpeg или .bmp");
}

namespace {

bool SavePng(const QImage& Sheet, const QString& FileName, QString& Why)
{
    TAtomicFile File(FileName);
    if (!File.Open()) {
        Why = File.ErrorString();
        return false;
    }
    QImageWriter Writer(&File.Device(), "png");
    if (!Writer.write(Sheet)) {
        // If the device itself failed, its error is the cause; otherwise the reason comes from the
        // image writer.
        Why = File.Failed() ? File.ErrorString() : ImageWriterErrorText(Writer);
        return false;
    }
    // Commit is the step that replaces FileName; every earlier return leaves the old file as it
    // was.
    if (!File.Commit()) {
        Why = File.ErrorString();
        return false;
    }
    return true;
}

bool SaveJpeg(const QImage& Sheet, const QString& FileName, QString& Why)
{
    try {
        WriteJpegFile(FileName, Sheet, 100, false, nullptr);
    } catch (const EPictureFileError& Error) {
        // The caller names the file itself.
        const QString Prefix = FileName + QStringLiteral(": ");
        const QString Message = Error.Message();
        // For FileName a.jpg, a message "a.jpg: <reason>" becomes "<reason>". A message without
        // that prefix is kept whole.
        Why = Message.startsWith(Prefix) ? Message.mid(Prefix.size()) : Message;
        return false;
    }
    return true;
}

bool SaveBmp(const QImage& Sheet, const QString& FileName, QString& Why)
{
    TAtomicFile File(FileName);
    if (!File.Open()) {
        Why = File.ErrorString();
        return false;
    }
    if (!WriteBmp24(Sheet, File.Device())) {
        // A false return while the device is healthy means the image does not fit a BMP file.
        Why = File.Failed() ? File.ErrorString() : QStringLiteral("лист слишком велик для файла BMP");
        return false;
    }
    if (!File.Commit()) {
        Why = File.ErrorString();
        return false;
    }
    return true;
}

}  // namespace

bool SaveContactSheet(const QImage& Sheet, const QString& FileName, QString& Why)
{
    // MakeContactSheet gives a null image when there are no frames; that case is refused here
    // rather than written.
    if (Sheet.isNull()) {
        Why = QStringLiteral("нет кадров");
        return false;
    }
    const std::optional<TSheetFormat> Format = SheetFormatOf(FileName);
    if (!Format) {
        Why = SheetNameRule();
        return false;
    }
    switch (*Format) {
    case TSheetFormat::Png: return SavePng(Sheet, FileName, Why);
    case TSheetFormat::Jpeg: return SaveJpeg(Sheet, FileName, Why);
    case TSheetFormat::Bmp: return SaveBmp(Sheet, FileName, Why);
    }
    // Reached only by a value outside the three enumerators, so that every path returns.
    return false;
}

bool CanSaveContactSheet(const QString& FileName, QString& Why)
{
    const std::optional<TSheetFormat> Format = SheetFormatOf(FileName);
    if (!Format) {
        Why = SheetNameRule();
        return false;
    }
    // Only PNG goes through a Qt image-writer plugin, so only its availability is checked here;
    // JPEG and BMP use WriteJpegFile and WriteBmp24.
    if (*Format == TSheetFormat::Png && !QImageWriter::supportedImageFormats().contains("png")) {
        Why = QStringLiteral("нет модуля записи PNG");
        return false;
    }
    return CanReplaceFile(FileName, Why);
}
