#pragma once
// The picture view moved to pictureview/, where other programs link it without the workbench.
#include "pictureview/ImageView.h"
