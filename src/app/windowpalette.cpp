#include "app/windowpalette.h"

#include <QStyle>
#include <QStyleFactory>

#include <memory>

QPalette WindowPalette() {
    // Fusion's standard palette is fixed in Qt, not taken from the desktop.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion->standardPalette();
    // Captions stay black in a disabled option group, as they always were.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, kFace);
        palette.setColor(group, QPalette::WindowText, Qt::black);
    }
    return palette;
}
