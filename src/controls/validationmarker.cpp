#include "controls/validationmarker.h"

#include <QBitmap>
#include <QEvent>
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

} // namespace

ValidationMarker::ValidationMarker(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(50, 60);
    // The built-in pictures are loaded before change tracking starts, so they
    // leave the disabled pictures absent.
    pictures_[0] = builtInPicture(false);
    pictures_[1] = builtInPicture(true);
    setTabStop(false);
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

void ValidationMarker::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

// Places the picture by captionPlace and returns the caption rectangle left
// beside it. Placement uses the control's full size, as the caption rectangle
// uses the area inside the border.
QRect ValidationMarker::drawPicture(QPainter &painter, const QPixmap &picture, QRect r) {
    // In the control's own units: a picture for a dense screen has more pixels.
    const QSize size = picture.deviceIndependentSize().toSize();
    const int w = size.width();
    const int h = size.height();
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
