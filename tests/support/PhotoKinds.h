#pragma once

#include "support/TestPictures.h"

#include <QImage>

#include <cstdint>
#include <vector>

// Photos of different character, for the JPEG load: each kind is a picture and the way it is
// encoded. The same size and seed always give the same pixels.
enum class TPhotoKind {
    Smooth,     // gradients and soft shading: few bits a pixel
    Noisy,      // a fractal scene with sensor noise: about 2.8 bits a pixel at 24 MP
    Detail,     // text-like glyphs and thin lines on paper
    Chroma444,  // a noisy scene with full-resolution colour
    Restarts,   // a noisy scene with a restart marker after every row of MCUs
};

struct TPhotoKindInfo {
    TPhotoKind Kind;
    const char* Name;  // short, for file names and table rows
};
const std::vector<TPhotoKindInfo>& PhotoKinds();

QImage MakeKindPicture(TPhotoKind Kind, int Width, int Height, std::uint32_t Seed);
TJpegEncodeOptions KindEncodeOptions(TPhotoKind Kind);
