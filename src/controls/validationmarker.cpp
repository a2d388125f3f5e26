#include "controls/validationmarker.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

QPixmap builtInPicture(bool state) {
    return QPixmap(state ? QStringLiteral(":/controls/marker_on_builtin")
                         : QStringLiteral(":/controls/marker_off_builtin"),
                   "BMP");
}

// Pictures without an alpha channel are drawn with their bottom-left colour
// transparent, so a picture's ground shows the control's colour.
QPixmap transparentForm(const QPixmap &picture) {
    if (picture.isNull() || picture.hasAlphaChannel())
        return picture;
    const QColor ground = picture.toImage().pixelColor(0, picture.height() - 1);
    QPixmap result = picture;
    result.setMask(picture.createMaskFromColor(ground, Qt::MaskInColor));
    return result;
}

// Keyboard codes of the classic desktop key set for the keys Qt names otherwise.
int classicKeyCode(int key, Qt::KeyboardModifiers modifiers) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Space)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return modifiers & Qt::KeypadModifier ? 0x60 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

} // namespace

ValidationMarker::ValidationMarker(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(50, 60);
    // The built-in pictures are loaded before change tracking starts, so they
    // leave the disabled pictures absent.
    pictures_[0] = builtInPicture(false);
    pictures_[1] = builtInPicture(true);
    setTabStop(true);
}

void ValidationMarker::setOn(bool value) {
    if (value == on_)
        return;
    on_ = value;
    update();
    if (value)
        doOn();
    else
        doOff();
}

void ValidationMarker::setPicture(bool state, const QPixmap &picture) {
    const quint32 bit = state ? OnSupplied : OffSupplied;
    if (picture.isNull()) {
        pictures_[state] = builtInPicture(state);
        suppliedPictures_ &= ~bit;
    } else {
        pictures_[state] = picture;
        suppliedPictures_ |= bit;
    }
    pictureChanged(state);
}

void ValidationMarker::pictureChanged(bool state) {
    // A changed picture has no disabled form: a disabled switch then shows
    // only its caption.
    disabledPictures_[state] = QPixmap();
    update();
}

void ValidationMarker::setCaptionPlace(CaptionPlace value) {
    if (value == captionPlace_)
        return;
    captionPlace_ = value;
    update();
}

void ValidationMarker::setBorder(Border value) {
    if (value == border_)
        return;
    border_ = value;
    update();
}

void ValidationMarker::setShowFocus(bool value) {
    if (value == showFocus_)
        return;
    showFocus_ = value;
    update();
}

void ValidationMarker::setCaption(const QString &text) {
    if (text == caption_)
        return;
    caption_ = text;
    update();
}

QColor ValidationMarker::color() const {
    return palette().color(QPalette::Window);
}

void ValidationMarker::setColor(const QColor &color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

int ValidationMarker::shortcutOf(const QKeyEvent &event) {
    const int code = classicKeyCode(event.key(), event.modifiers());
    if (code == 0)
        return 0;
    const Qt::KeyboardModifiers mods = event.modifiers();
    return code | (mods & Qt::ShiftModifier ? kShift : 0) |
           (mods & Qt::ControlModifier ? kCtrl : 0) | (mods & Qt::AltModifier ? kAlt : 0) |
           (mods & Qt::MetaModifier ? kMeta : 0);
}

void ValidationMarker::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (tabStop() && isEnabled() && isVisible())
        setFocus(Qt::MouseFocusReason);
    toggle();
    event->accept();
}

void ValidationMarker::keyPressEvent(QKeyEvent *event) {
    const int shortcut = shortcutOf(*event);
    if (shortcut != 0 && shortcut == toggleKey_) {
        toggle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ValidationMarker::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

// Places the picture by captionPlace and returns the caption rectangle left
// beside it. Placement uses the control's full size, as the caption rectangle
// uses the area inside the border.
QRect ValidationMarker::drawPicture(QPainter &painter, const QPixmap &picture, QRect r) {
    const int w = picture.width();
    const int h = picture.height();
    int x = 0;
    int y = 0;
    switch (captionPlace_) {
    case NoCaption:
        x = (width() - w) / 2;
        y = (height() - h) / 2;
        break;
    case CaptionLeft:
        x = width() - w;
        y = (height() - h) / 2;
        r.setWidth(r.width() - w);
        break;
    case CaptionRight:
        x = 0;
        y = (height() - h) / 2;
        r.setLeft(r.left() + w);
        break;
    case CaptionAbove:
        x = (width() - w) / 2;
        y = height() - h;
        r.setHeight(r.height() - h);
        break;
    case CaptionBelow:
        x = (width() - w) / 2;
        y = 0;
        r.setTop(r.top() + h);
        break;
    }
    painter.drawPixmap(x, y, transparentForm(picture));
    if (hasFocus() && showFocus_ && tabStop() && w > 0 && h > 0) {
        // Dotted frame that inverts what lies beneath, so it shows on any picture.
        QPolygon dots;
        for (int i = 0; i < w; ++i) {
            if (i % 2 == 0)
                dots << QPoint(x + i, y) << QPoint(x + i, y + h - 1);
        }
        for (int j = 1; j < h - 1; ++j) {
            if (j % 2 == 0)
                dots << QPoint(x, y + j) << QPoint(x + w - 1, y + j);
        }
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.drawPoints(dots);
        painter.restore();
    }
    return r;
}

void ValidationMarker::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), color());
    QRect r = rect();
    if (border_ == SingleBorder) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setClipRect(rect().adjusted(1, 1, -1, -1));
        painter.translate(1, 1);
        r = QRect(0, 0, width() - 2, height() - 2);
    }

    const auto &disabled = disabledPictures_[on_];
    const QPixmap &picture = !isEnabled() && disabled ? *disabled : pictures_[on_];
    r = drawPicture(painter, picture, r);

    // One text line centred vertically in what the picture left free; a band
    // that would start above the control is not drawn.
    const int lineHeight = fontMetrics().height();
    const int twiceTop = r.top() + r.height() + r.top() - lineHeight;
    if (twiceTop < 0 || caption_.isEmpty())
        return;
    const QRect band(r.left(), twiceTop / 2, r.width(), lineHeight);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(band, Qt::AlignCenter | Qt::TextExpandTabs | Qt::TextShowMnemonic, caption_);
}
