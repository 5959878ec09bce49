#pragma once

// A composition in slices, shared by the panel's units. Internal to the panel library.
#include "panel/Panel.h"

#include <QImage>

#include <utility>
#include <vector>

// A composition in slices: its changes applied, then its parts (or the whole picture) rebuilt,
// all on a back picture, which becomes the picture when all are done.
struct TPanel::TPass {
    std::vector<std::pair<std::size_t, TChange>> Changes;
    std::size_t Applied = 0;
    bool Blink = false;
    bool Moved = false;
    bool Planned = false;  // the parts known
    std::vector<TRect> Parts;
    bool Whole = false;
    std::size_t Part = 0;  // the part being rebuilt
    std::size_t Next = 0;  // the next indicator in it
    bool Begun = false;    // the base copied into it
    QImage Back;
};
