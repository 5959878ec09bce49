#pragma once
// The picture view moved to view/, where other programs link it without the workbench.
#include "view/ImageView.h"
