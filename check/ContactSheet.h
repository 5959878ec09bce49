#pragma once

#include "check/CheckRun.h"

#include <QImage>
#include <QStringList>

#include <optional>
#include <vector>

// One frame of a contact sheet: the indicator's rectangle cut from the picture at a tick.
// A panel's frame shows its indicators together and has a caption of its own (Lines).
struct TSheetFrame {
    TTickRecord Record;
    QImage Picture;
    QStringList Lines;  // empty: FrameCaption(Record) with the zone's colour
};

// The caption under a frame: its tick, input, shown value and zone, one a line.
QStringList FrameCaption(const TTickRecord& Record);

// The frames in a grid of about square shape, left to right and top to bottom, each captioned
// below; Format_RGB888. A null image when there are no frames.
QImage MakeContactSheet(const std::vector<TSheetFrame>& Frames);

// The formats a sheet is written in, chosen by the file name's extension (any case): .png,
// .jpg or .jpeg, .bmp. None for any other name.
enum class TSheetFormat { Png, Jpeg, Bmp };
std::optional<TSheetFormat> SheetFormatOf(const QString& FileName);
// What a sheet's name must be, for a refusal.
QString SheetNameRule();

// Writes Sheet in the format its name asks for, into a file that replaces FileName whole, or
// leaves it as it was: false with the reason in Why. PNG is lossless; JPEG and BMP are written by
// the codecs as the window saves pictures (quality 100; 24 bits).
bool SaveContactSheet(const QImage& Sheet, const QString& FileName, QString& Why);
// Whether FileName can take a sheet, asked before a long run; nothing is written.
bool CanSaveContactSheet(const QString& FileName, QString& Why);

// The grid MakeContactSheet lays out, for a frame count and the largest frame's size.
struct TSheetGrid {
    int Columns = 0;
    int Rows = 0;
    int CellWidth = 0;
    int CellHeight = 0;
    int CaptionTop = 0;  // in a cell, where the caption starts
};
TSheetGrid SheetGrid(int FrameCount, int FrameWidth, int FrameHeight, int CaptionLines = 4);
