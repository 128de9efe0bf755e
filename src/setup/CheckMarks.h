#pragma once
// The 16 x 16 pictures of a ticked and an unticked mark that the grids with inclusion marks draw.

#include <QPixmap>

namespace wyx {

QPixmap CheckMarkPicture(bool ticked);

}  // namespace wyx
