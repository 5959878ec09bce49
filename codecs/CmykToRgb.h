#pragma once

// Converts Width pixels of a CMYK JPEG's decoded row, stored inverted as the usual writers store
// them (255 means no ink), to red, green and blue: each colour is its ink's complement times the
// black's, rounded, as the common JPEG tools show such files.
void CmykRowToRgb(const unsigned char* Cmyk, unsigned char* Rgb, int Width);
