/*
 * Each output byte is the stored ink byte times the black byte over 255, rounded: 255 and 128 give
 * 128.
 */
#include "codecs/CmykToRgb.h"

void CmykRowToRgb(const unsigned char* Cmyk, unsigned char* Rgb, int Width)
{
    for (int X = 0; X < Width; ++X, Cmyk += 4, Rgb += 3) {
        const unsigned K = Cmyk[3];
        Rgb[0] = static_cast<unsigned char>((Cmyk[0] * K + 127) / 255);
        Rgb[1] = static_cast<unsigned char>((Cmyk[1] * K + 127) / 255);
        Rgb[2] = static_cast<unsigned char>((Cmyk[2] * K + 127) / 255);
    }
}
