#pragma once

#include "vectorart.h"

// The product's emblem: a film strip with a green download arrow, in a
// 256-unit square. The logo and every application icon are this drawing;
// `small` drops the sprocket holes and thickens the outlines for 16 and 24
// pixel icons, where fine detail only blurs.
VectorArt Emblem(bool small = false);
