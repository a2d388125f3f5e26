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
    // Fusion's greys for disabled text read at under 2:1: darker ones keep
    // 4.5:1 on a button, a field and the face's bands.
    const QColor disabledText(96, 96, 96);
    for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, Qt::white);
    // The focus ring is drawn in the highlight colour: dark enough to stand
    // out at better than 3:1 from the unfocused frame and the face colour.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return palette;
}
