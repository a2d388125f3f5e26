// Builds the window's controls at their fixed places.
#include "app/accessibility.h"
#include "app/captionedlist.h"
#include "app/clicklabel.h"
#include "app/focusringstyle.h"
#include "app/mainwindow.h"
#include "app/queuepanel.h"
#include "app/screenpicture.h"
#include "app/statusline.h"
#include "app/uifont.h"
#include "app/windowpalette.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "pipelines/formattable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QSize kClientSize(964, 678);
// What shows below the form (the videos of a page, the log) starts here and
// grows the window by its height.
constexpr int kBelowTop = 684;
constexpr int kLogHeight = 132;
constexpr int kVideosListHeight = 88;
// Where the hidden log waits: just below the client area, of no height.
const QRect kLogHidden(16, 680, 776, 0);
const QColor kBand(65, 67, 79);
const QColor kMaroon(128, 0, 0);
constexpr int kFieldFontPx = 13;  // input fields and lists
constexpr int kStatusFontPx = 15; // status line, step label, wait label
constexpr int kLabelFontPx = 11;  // the window's default font
constexpr int kGroupCaption = 16; // height of a group box's caption band

template <typename W> W *place(W *widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel *autoLabel(QWidget *parent, const QString &text, int left, int top) {
    auto *label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// A caption whose list starts at right: with a wider font than the layout
// was drawn for (DejaVu only), its font shrinks until it ends before the list.
void fitBeside(QLabel *label, int right) {
    label->setFixedWidth(right - label->x() - 2);
    FitText(label, label->text(), 0);
}

void paintBand(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Fixed-size label in the status style: bold, opaque on the face colour.
template <typename Label = QLabel>
QLabel *statusLabel(QWidget *parent, const QString &text, Qt::Alignment align, const QColor &color,
                    int left, int top, int width, int height) {
    auto *label = place(new Label(text, parent), left, top, width, height);
    label->setFont(UiFont(kStatusFontPx, true));
    label->setAlignment(align | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Window, kFace);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    FitText(label, text, 4);
    return label;
}

QComboBox *list(QWidget *parent, const QStringList &entries, int left, int top, int width) {
    auto *box = place(new CaptionedList(parent), left, top, width, 24);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFont(UiFont(kFieldFontPx, true));
    box->addItems(entries);
    // An entry longer than the box shows its start, not its end.
    QObject::connect(box, &QComboBox::currentIndexChanged, box,
                     [box] { box->lineEdit()->setCursorPosition(0); });
    box->lineEdit()->setCursorPosition(0);
    // The open list shows its entries at once; a longer one scrolls.
    box->setMaxVisibleItems(15);
    return box;
}

QLineEdit *field(QWidget *parent, int left, int top) {
    auto *edit = place(new QLineEdit(parent), left, top, 782, 24);
    edit->setFont(UiFont(kFieldFontPx, true));
    return edit;
}

QPushButton *button(QWidget *parent, const QString &text, int left, int top, int width = 88) {
    auto *b = place(new QPushButton(text, parent), left, top, width, 25);
    FitText(b, text, 10);
    return b;
}

ValidationMarker *marker(QWidget *parent, int left, int top) {
    auto *sw = place(new ValidationMarker(parent), left, top, 28, 28);
    sw->setCaption(QStringLiteral(" "));
    sw->setColor(kFace);
    sw->setShowFocus(false);
    return sw; // shows state only: no tab stop
}

// The name a screen reader gives a control: its caption without the row
// number, the colon and the inner run of blanks.
QString CaptionName(const QString &caption) {
    QString name = caption;
    name.remove(QRegularExpression(QStringLiteral("^\\d+\\.\\s*")));
    name.remove(QLatin1Char(':'));
    return name.simplified();
}

// A group box whose children are placed relative to the area below its caption.
QWidget *groupClient(QGroupBox *group) {
    auto *client = new QWidget(group);
    client->setGeometry(0, kGroupCaption, group->width(), group->height() - kGroupCaption);
    return client;
}

} // namespace

void MainWindow::buildControls() {
    setWindowTitle(QStringLiteral("Tavrix"));
    setFixedSize(kClientSize);
    setFont(UiFont(kLabelFontPx, true));
    // The window's own colours under every desktop theme, light or dark.
    setPalette(WindowPalette());
    setAutoFillBackground(true);

    client = new QWidget;
    client->setFixedSize(kClientSize);
    client->setAutoFillBackground(true);
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus); // the tab order is the controls'
    scroller_->setWidget(client);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller_);
    QWidget *const parent = client;

    headerFrame = place(new QFrame(parent), 10, 8, 942, 120);
    headerFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    logo = place(new QLabel(parent), 32, 19, 100, 100);
    banner = place(new QLabel(parent), 208, 32, 495, 63);
    versionLabel =
        place(new QLabel(QStringLiteral("Ver.  " TAVRIX_VERSION), parent), 893, 107, 47, 15);
    versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FitText(versionLabel, versionLabel->text(), 0);

    addressBand = place(new QFrame(parent), 8, 136, 946, 26);
    paintBand(addressBand, kBand);

    addressLabel = autoLabel(parent, QStringLiteral("1. YouTube URL:"), 32, 177);
    checkingLabel = statusLabel(parent, QStringLiteral("CHECKING URL, PLEASE WAIT..."),
                                Qt::AlignHCenter, kMaroon, 320, 173, 252, 19);
    checkingLabel->hide();
    busyBar = place(new BusyBar(parent), 576, 174, 100, 16);
    busyBar->setLowColor(Qt::red);
    busyBar->setHighColor(Qt::red);
    busyBar->setBackColor(kFace);
    busyBar->setMaximum(100);
    busyBar->setBarSize(12);
    busyBar->setPosition(0);
    busyBar->setBreakPosition(99);
    busyBar->setAnimating(false);
    addressField = field(parent, 48, 195);
    checkUrlButton = button(parent, QStringLiteral("Check Url"), 836, 194);
    addressMarker = marker(parent, 928, 191);

    titleLabel = autoLabel(parent, QStringLiteral("2. Title:"), 32, 230);
    titleField = field(parent, 48, 246);
    titleMarker = marker(parent, 928, 242);

    qualityLabel = autoLabel(parent, QStringLiteral("3. Select Download Quality:"), 32, 276);
    qualityList = list(parent, {}, 48, 292, 782);
    qualityMarker = marker(parent, 928, 288);

    kindLabel = autoLabel(
        parent, QStringLiteral("4. Select Download Format:     (Video or Audio only)"), 32, 333);
    kindList =
        list(parent, {QStringLiteral("Video "), QStringLiteral("Audio only ")}, 48, 351, 782);
    formatMarker = marker(parent, 928, 347);

    videoOptions =
        place(new QGroupBox(QStringLiteral("Video File Options"), parent), 48, 385, 401, 76);
    QWidget *videoArea = groupClient(videoOptions);
    videoFormatLabel = autoLabel(videoArea, QStringLiteral("Video Convert"), 8, 10);
    fitBeside(videoFormatLabel, 90);
    videoFormatList = list(videoArea, VideoItemTexts(), 90, 6, 300);

    audioOptions =
        place(new QGroupBox(QStringLiteral("Audio Output Options"), parent), 456, 385, 374, 76);
    QWidget *audioArea = groupClient(audioOptions);
    audioFormatLabel = autoLabel(audioArea, QStringLiteral("Format"), 11, 10);
    fitBeside(audioFormatLabel, 70);
    audioFormatList = list(audioArea, AudioItemTexts(), 70, 6, 288);
    normalizeBox =
        place(new QCheckBox(QStringLiteral("Normalize Audio (Only MP3 and WAV files)"), audioArea),
              12, 32, 248, 19);
    FitText(normalizeBox, normalizeBox->text(), 24);
    normalizeBox->setChecked(true);
    audioOptions->setEnabled(false);

    folderLabel = autoLabel(parent, QStringLiteral("5. Download to:"), 30, 467);
    folderField = field(parent, 46, 485);
    selectFolderButton = button(parent, QStringLiteral("Select Dir"), 834, 485);
    folderMarker = marker(parent, 926, 481);

    stepLabel =
        statusLabel(parent, QStringLiteral("Step 1/4"), Qt::AlignLeft, Qt::black, 32, 517, 72, 19);
    stepLabel->hide();
    statusLine = statusLabel<StatusLine>(parent, QStringLiteral("STATUS: READY"), Qt::AlignHCenter,
                                         Qt::black, 112, 517, 716, 19);
    logToggle = button(parent, QStringLiteral("Show log"), 834, 514);

    progressBand = place(new QFrame(parent), 8, 553, 946, 66);
    paintBand(progressBand, kBand);
    progressLabel = autoLabel(progressBand, QStringLiteral("6. Progress Download::"), 23, 7);
    QPalette bandText = progressLabel->palette();
    bandText.setColor(QPalette::WindowText, kFace);
    progressLabel->setPalette(bandText);
    progressBar = place(new QProgressBar(progressBand), 30, 24, 782, 25);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    downloadButton = button(progressBand, QStringLiteral("Download"), 832, 24);

    donatePicture = place(new ClickLabel(parent), 21, 642, 92, 26);
    donatePicture->setCursor(Qt::PointingHandCursor);
    donatePicture->setFocusPolicy(Qt::StrongFocus);
    donateLabel = autoLabel(
        parent,
        QStringLiteral("You can make a donation if you would like to support our work. Thanks!"),
        120, 648);
    cancelButton = button(parent, QStringLiteral("Cancel"), 646, 643);
    closeButton = button(parent, QStringLiteral("Close"), 740, 643);
    helpButton = button(parent, QStringLiteral("Help"), 832, 642);

    // The log and its button sit just below the client area, hidden until
    // "Show log" grows the window to show them; the log keeps collecting.
    videosLabel = autoLabel(parent, QString(), 16, kBelowTop);
    videosLabel->setFixedWidth(776);
    videosList = place(new QListWidget(parent), 16, kBelowTop + 18, 776, kVideosListHeight);
    videosList->setFont(UiFont(kFieldFontPx, true));
    checkVideoButton = button(parent, QStringLiteral("Check this video"), 802, kBelowTop + 18, 154);
    addCheckedButton = button(parent, QStringLiteral("Add ticked"), 802, kBelowTop + 45, 154);
    addAllButton = button(parent, QStringLiteral("Add all"), 802, kBelowTop + 72, 154);
    videosLabel->setBuddy(videosList);
    for (QWidget *w : std::initializer_list<QWidget *>{videosLabel, videosList, checkVideoButton,
                                                       addCheckedButton, addAllButton})
        w->hide();

    queuePanel = new QueuePanel(parent);
    queuePanel->move(16, kBelowTop);
    queuePanel->hide();

    logView = place(new QPlainTextEdit(parent), kLogHidden.x(), kLogHidden.y(), kLogHidden.width(),
                    kLogHidden.height());
    logView->setReadOnly(true);
    // Read-only, yet read by keyboard: the caret moves and selects, Tab leaves.
    logView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    logView->setFocusPolicy(Qt::StrongFocus);
    logView->setTabChangesFocus(true);
    logView->hide();
    saveLogButton = button(parent, QStringLiteral("Save log"), 802, 680, 154);
    saveLogButton->hide();

    // A style reaches no child by itself: each control gets the visible ring.
    auto *focusStyle = new FocusRingStyle;
    focusStyle->setParent(this);
    for (QWidget *control : client->findChildren<QWidget *>())
        control->setStyle(focusStyle);

    cancelReset.setInterval(100);
    cancelReset.setSingleShot(false);
    showPictures();
    describeForAssistiveTools();
}

void MainWindow::showPictures() {
    const qreal ratio = devicePixelRatioF();
    logo->setPixmap(ScreenPicture(QStringLiteral("logo"), ratio));
    banner->setPixmap(ScreenPicture(QStringLiteral("banner"), ratio));
    donatePicture->setPixmap(ScreenPicture(QStringLiteral("donate"), ratio));
    const QPixmap on = ScreenPicture(QStringLiteral("marker_on"), ratio);
    const QPixmap off = ScreenPicture(QStringLiteral("marker_off"), ratio);
    for (ValidationMarker *marker :
         {addressMarker, titleMarker, qualityMarker, formatMarker, folderMarker}) {
        marker->setOnPicture(on);
        marker->setOffPicture(off);
    }
}

void MainWindow::describeForAssistiveTools() {
    // Screen readers name every field by its caption.
    addressLabel->setBuddy(addressField);
    titleLabel->setBuddy(titleField);
    qualityLabel->setBuddy(qualityList);
    kindLabel->setBuddy(kindList);
    videoFormatLabel->setBuddy(videoFormatList);
    audioFormatLabel->setBuddy(audioFormatList);
    folderLabel->setBuddy(folderField);
    progressLabel->setBuddy(progressBar);
    // A list's own name would be its current entry; it is named by its caption.
    qualityList->setAccessibleName(CaptionName(qualityLabel->text()));
    kindList->setAccessibleName(CaptionName(kindLabel->text()));
    videoFormatList->setAccessibleName(CaptionName(videoFormatLabel->text()));
    audioFormatList->setAccessibleName(CaptionName(audioFormatLabel->text()));
    // A marker reads as its row's name and the row's state (accessibility.h).
    addressMarker->setAccessibleName(QStringLiteral("Address"));
    titleMarker->setAccessibleName(QStringLiteral("Title"));
    qualityMarker->setAccessibleName(QStringLiteral("Quality"));
    formatMarker->setAccessibleName(QStringLiteral("Format"));
    folderMarker->setAccessibleName(QStringLiteral("Folder"));
    for (ValidationMarker *marker :
         {addressMarker, titleMarker, formatMarker, qualityMarker, folderMarker}) {
        connect(marker, &ValidationMarker::switchedOn, marker,
                [marker] { AnnounceMarkerChange(marker); });
        connect(marker, &ValidationMarker::switchedOff, marker,
                [marker] { AnnounceMarkerChange(marker); });
    }
    busyBar->setAccessibleName(QStringLiteral("Checking the address"));
    donatePicture->setAccessibleName(QStringLiteral("Donate"));
    logView->setAccessibleName(QStringLiteral("Log"));
    videosList->setAccessibleName(QStringLiteral("Videos on the page"));
    setAccessibleName(windowTitle());
}

void MainWindow::fitToScreen() {
    const QSize full = client->size(); // taller while the log shows
    const QScreen *screen = this->screen();
    if (!screen) {
        setFixedSize(full);
        return;
    }
    const QRect area = screen->availableGeometry();
    // The window manager's frame is known once the window is shown; until
    // then allow for a title bar.
    QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize room = area.size() - frame;
    if (room.width() >= full.width() && room.height() >= full.height()) {
        setFixedSize(full);
        // Grown by the log past the screen's foot: lifted until it fits.
        const int overhang = geometry().top() + full.height() - area.bottom() - 1;
        if (overhang > 0)
            move(x(), qMax(area.top(), y() - overhang));
        return;
    }
    // A scroll bar for the direction that does not fit, and room for it, so
    // that it does not force the other one too.
    const int bar = scroller_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size = full.boundedTo(room);
    if (full.height() > room.height() && full.width() + bar <= room.width())
        size.setWidth(full.width() + bar);
    if (full.width() > room.width() && full.height() + bar <= room.height())
        size.setHeight(full.height() + bar);
    setMinimumSize(size.boundedTo(QSize(320, 240)));
    setMaximumSize(size.expandedTo(full));
    resize(size);
    move(area.topLeft());
}

bool MainWindow::logShown() const {
    return logView->isVisibleTo(client);
}

void MainWindow::toggleLog() {
    const bool show = !logShown();
    logView->setVisible(show);
    saveLogButton->setVisible(show);
    logToggle->setText(show ? QStringLiteral("Hide log") : QStringLiteral("Show log"));
    layoutBelow();
    if (show)
        logView->verticalScrollBar()->setValue(logView->verticalScrollBar()->maximum());
}

void MainWindow::layoutBelow() {
    int top = kBelowTop;
    if (videosList->isVisibleTo(client)) {
        videosLabel->move(16, top);
        videosList->move(16, top + 18);
        checkVideoButton->move(802, top + 18);
        addCheckedButton->move(802, top + 45);
        addAllButton->move(802, top + 72);
        top += 18 + kVideosListHeight + 8;
    }
    if (queuePanel->isVisibleTo(client)) {
        queuePanel->move(16, top);
        top += QueuePanel::kHeight + 8;
    }
    if (logShown()) {
        logView->setGeometry(16, top, 776, kLogHeight);
        saveLogButton->move(802, top);
        top += kLogHeight + 7;
    } else {
        logView->setGeometry(kLogHidden);
        saveLogButton->move(802, kLogHidden.y());
    }
    client->setFixedSize(kClientSize.width(), top == kBelowTop ? kClientSize.height() : top);
    fitToScreen();
}

void MainWindow::setTabOrder() {
    // The rows from top to bottom, each with its button, then the buttons at
    // the bottom, then the log when it shows. Markers, labels and hidden
    // controls are no stops.
    QWidget *chain[] = {addressField,
                        checkUrlButton,
                        titleField,
                        qualityList,
                        kindList,
                        videoFormatList,
                        audioFormatList,
                        normalizeBox,
                        folderField,
                        selectFolderButton,
                        logToggle,
                        downloadButton,
                        donatePicture,
                        cancelButton,
                        closeButton,
                        helpButton,
                        videosList,
                        checkVideoButton,
                        addCheckedButton,
                        addAllButton,
                        queuePanel->view,
                        queuePanel->cancelButton,
                        queuePanel->removeButton,
                        queuePanel->retryButton,
                        queuePanel->resumeButton,
                        queuePanel->openFolderButton,
                        queuePanel->resumeAllButton,
                        queuePanel->clearFinishedButton,
                        logView,
                        saveLogButton};
    for (size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
