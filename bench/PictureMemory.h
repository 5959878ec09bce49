#pragma once

// What a decoded picture's memory costs before any decoding: a mapping as the JPEG loader makes
// one for a large picture, its pages asked for a few megabytes ahead of the rows, and every row
// written once, the two halves on two threads as the two bands write them. Wall seconds; negative
// when the memory could not be had.
double PictureMemorySeconds(int Width, int Height);
