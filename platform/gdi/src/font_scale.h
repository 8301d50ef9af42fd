// Qt's font engines round pixel sizes to whole pixels (16.875 px would draw as 17). A font
// of a fractional size is therefore laid out at the next whole size and drawn scaled down.
#pragma once

#include <QFont>

namespace kvgdi {

struct ScaledFont {
    QFont font;          // a whole pixel size, resolved for 96 dpi
    qreal scale = 1.0;   // what its geometry is multiplied by
};

ScaledFont ScaleForFont(const QFont& font);

}  // namespace kvgdi
