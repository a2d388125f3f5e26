// Builds the window's controls at their fixed places.
#include "app/accessibility.h"
#include "app/captionedlist.h"
#include "app/clicklabel.h"
#include "app/enginetext.h"
#include "app/focusringstyle.h"
#include "app/mainwindow.h"
#include "app/panelplace.h"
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
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QSize kClientSize(964, 678);
// The panel beside the form (downloads, the videos of a page, the log): it
// goes beside when the screen leaves it this much room, below otherwise.
constexpr int kPanelMinWidth = 300;
constexpr int kPanelWidth = 560;
constexpr int kPanelMinHeight = 160;
constexpr int kPanelHeight = 260;
const QMargins kPanelMargins(8, 8, 8, 8);
constexpr int kLogHeight = 132;
constexpr int kVideosListHeight = 88;
// The list or log on the left, the buttons on the right of it.
constexpr int kSideButtonWidth = 154;
constexpr int kSideGap = 10;
// The room after each part of the panel.
constexpr int kAfterVideos = 8;
constexpr int kAfterQueue = 8;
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
    box->setMaxVisibleItems(16); // every row of the audio format list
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

// A button of the column beside a list below the form.
QPushButton *sideButton(QWidget *parent, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setFixedSize(kSideButtonWidth, 25);
    FitText(b, text, 10);
    return b;
}

// A part below the form: a list or log that takes the width, the buttons
// beside it, and the room after it.
QHBoxLayout *sideBySide(QWidget *part, int after) {
    auto *row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, after);
    row->setSpacing(kSideGap);
    return row;
}

// The buttons one under the other, at the top of row, beside or under its list.
void addButtonColumn(QBoxLayout *row, std::initializer_list<QPushButton *> buttons) {
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    for (QPushButton *b : buttons)
        column->addWidget(b);
    row->addLayout(column);
    row->setAlignment(column, Qt::AlignTop | Qt::AlignLeft);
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
    setFont(UiFont(kLabelFontPx, true));
    // The window's own colours under every desktop theme, light or dark.
    setPalette(WindowPalette());
    setAutoFillBackground(true);

    // The form keeps its fixed places on client, which scrolls only where the
    // screen is smaller than it; the panel takes the rest of the window.
    client = new QWidget;
    client->setFixedSize(kClientSize);
    client->setAutoFillBackground(true);
    scroller_ = new QScrollArea;
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus); // the tab order is the controls'
    scroller_->setWidget(client);
    splitter_ = new QSplitter(this);
    splitter_->setObjectName(QStringLiteral("panelSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(scroller_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    QWidget *const parent = client;

    // Parts no command changes; named with the controls all the same.
    QLabel *versionLabel = nullptr;
    auto *headerFrame = place(new QFrame(parent), 10, 8, 942, 120);
    headerFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    logo = place(new QLabel(parent), 32, 19, 100, 100);
    banner = place(new QLabel(parent), 208, 32, 495, 63);
    versionLabel =
        place(new QLabel(QStringLiteral("Ver.  " TAVRIX_VERSION), parent), 893, 107, 47, 15);
    versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FitText(versionLabel, versionLabel->text(), 0);

    auto *addressBand = place(new QFrame(parent), 8, 136, 946, 26);
    paintBand(addressBand, kBand);

    addressLabel = autoLabel(parent, tr("1. YouTube URL:"), 32, 177);
    checkingLabel = statusLabel(parent, tr("CHECKING URL, PLEASE WAIT..."), Qt::AlignHCenter,
                                kMaroon, 320, 173, 252, 19);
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
    checkUrlButton = button(parent, tr("Check Url"), 836, 194);
    addressMarker = marker(parent, 928, 191);

    titleLabel = autoLabel(parent, tr("2. Title:"), 32, 230);
    titleField = field(parent, 48, 246);
    titleMarker = marker(parent, 928, 242);

    qualityLabel = autoLabel(parent, tr("3. Select Download Quality:"), 32, 276);
    qualityList = list(parent, {}, 48, 292, 782);
    qualityMarker = marker(parent, 928, 288);

    kindLabel =
        autoLabel(parent, tr("4. Select Download Format:     (Video or Audio only)"), 32, 333);
    kindList = list(parent, {tr("Video "), tr("Audio only ")}, 48, 351, 782);
    formatMarker = marker(parent, 928, 347);

    videoOptions = place(new QGroupBox(tr("Video File Options"), parent), 48, 385, 401, 76);
    QWidget *videoArea = groupClient(videoOptions);
    videoFormatLabel = autoLabel(videoArea, tr("Video Convert"), 8, 10);
    fitBeside(videoFormatLabel, 90);
    videoFormatList = list(videoArea, ShownFormatRows(VideoItemTexts()), 90, 6, 300);

    audioOptions = place(new QGroupBox(tr("Audio Output Options"), parent), 456, 385, 374, 76);
    QWidget *audioArea = groupClient(audioOptions);
    audioFormatLabel = autoLabel(audioArea, tr("Format"), 11, 10);
    fitBeside(audioFormatLabel, 70);
    audioFormatList = list(audioArea, ShownFormatRows(AudioItemTexts()), 70, 6, 288);
    normalizeBox = place(new QCheckBox(tr("Normalize Audio (Only MP3 and WAV files)"), audioArea),
                         12, 32, 248, 19);
    FitText(normalizeBox, normalizeBox->text(), 24);
    normalizeBox->setChecked(true);
    audioOptions->setEnabled(false);

    folderLabel = autoLabel(parent, tr("5. Download to:"), 30, 467);
    folderField = field(parent, 46, 485);
    selectFolderButton = button(parent, tr("Select Dir"), 834, 485);
    folderMarker = marker(parent, 926, 481);

    stepLabel = statusLabel(parent, tr("Step 1/4"), Qt::AlignLeft, Qt::black, 32, 517, 72, 19);
    stepLabel->hide();
    statusLine = statusLabel<StatusLine>(parent, tr("STATUS: READY"), Qt::AlignHCenter, Qt::black,
                                         112, 517, 716, 19);
    logToggle = button(parent, tr("Show log"), 834, 514);

    auto *progressBand = place(new QFrame(parent), 8, 553, 946, 66);
    paintBand(progressBand, kBand);
    progressLabel = autoLabel(progressBand, tr("6. Progress Download::"), 23, 7);
    QPalette bandText = progressLabel->palette();
    bandText.setColor(QPalette::WindowText, kFace);
    progressLabel->setPalette(bandText);
    progressBar = place(new QProgressBar(progressBand), 30, 24, 782, 25);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    downloadButton = button(progressBand, tr("Download"), 832, 24);

    donatePicture = place(new ClickLabel(parent), 21, 642, 92, 26);
    donatePicture->setCursor(Qt::PointingHandCursor);
    donatePicture->setFocusPolicy(Qt::StrongFocus);
    auto *donateLabel = autoLabel(
        parent, tr("You can make a donation if you would like to support our work. Thanks!"), 120,
        648);
    cancelButton = button(parent, tr("Cancel"), 646, 643);
    closeButton = button(parent, tr("Close"), 740, 643);
    helpButton = button(parent, tr("Help"), 832, 642);

    buildPanel();
    splitter_->addWidget(panel);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);

    const std::pair<QWidget *, const char *> named[] = {
        {client, "client"},
        {headerFrame, "headerFrame"},
        {logo, "logo"},
        {banner, "banner"},
        {versionLabel, "versionLabel"},
        {addressBand, "addressBand"},
        {addressLabel, "addressLabel"},
        {checkingLabel, "checkingLabel"},
        {busyBar, "busyBar"},
        {addressField, "addressField"},
        {checkUrlButton, "checkUrlButton"},
        {addressMarker, "addressMarker"},
        {titleLabel, "titleLabel"},
        {titleField, "titleField"},
        {titleMarker, "titleMarker"},
        {qualityLabel, "qualityLabel"},
        {qualityList, "qualityList"},
        {qualityMarker, "qualityMarker"},
        {kindLabel, "kindLabel"},
        {kindList, "kindList"},
        {formatMarker, "formatMarker"},
        {videoOptions, "videoOptions"},
        {videoFormatLabel, "videoFormatLabel"},
        {videoFormatList, "videoFormatList"},
        {audioOptions, "audioOptions"},
        {audioFormatLabel, "audioFormatLabel"},
        {audioFormatList, "audioFormatList"},
        {normalizeBox, "normalizeBox"},
        {folderLabel, "folderLabel"},
        {folderField, "folderField"},
        {selectFolderButton, "selectFolderButton"},
        {folderMarker, "folderMarker"},
        {stepLabel, "stepLabel"},
        {statusLine, "statusLine"},
        {logToggle, "logToggle"},
        {progressBand, "progressBand"},
        {progressLabel, "progressLabel"},
        {progressBar, "progressBar"},
        {downloadButton, "downloadButton"},
        {donatePicture, "donatePicture"},
        {donateLabel, "donateLabel"},
        {cancelButton, "cancelButton"},
        {closeButton, "closeButton"},
        {helpButton, "helpButton"},
        {panel, "panel"},
        {panelTools, "panelTools"},
        {videosPart, "videosPart"},
        {videosLabel, "videosLabel"},
        {videosList, "videosList"},
        {checkVideoButton, "checkVideoButton"},
        {addCheckedButton, "addCheckedButton"},
        {addAllButton, "addAllButton"},
        {queuePanel, "queuePanel"},
        {logPart, "logPart"},
        {logView, "logView"},
        {saveLogButton, "saveLogButton"},
    };
    for (const auto &[widget, name] : named)
        widget->setObjectName(QLatin1String(name));

    // A style reaches no child by itself: each control gets the visible ring.
    // Drawn by Fusion, whose palette the window's is: a desktop style that
    // paints with its own (dark) colours would mix them with the light face.
    auto *focusStyle = new FocusRingStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    focusStyle->setParent(this);
    for (QWidget *control : findChildren<QWidget *>())
        control->setStyle(focusStyle);

    cancelReset_.setInterval(100);
    cancelReset_.setSingleShot(false);
    showPictures();
    describeForAssistiveTools();
}

void MainWindow::buildPanel() {
    // Laid out rather than placed, so that it takes the room the screen
    // leaves beside or below the form; each part takes none while hidden.
    panel = new QWidget;
    panel->setAutoFillBackground(true);
    auto *parts = new QVBoxLayout(panel);
    parts->setContentsMargins(kPanelMargins);
    parts->setSpacing(0);

    // Buttons for what is not part of a download's form.
    panelTools = new QWidget(panel);
    auto *tools = new QHBoxLayout(panelTools);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(kSideGap);
    parts->addWidget(panelTools);

    // A page of several videos: which one the quality list is of.
    videosPart = new QWidget(panel);
    auto *videos = new QVBoxLayout(videosPart);
    videos->setContentsMargins(0, 0, 0, kAfterVideos);
    videos->setSpacing(0);
    videosLabel = new QLabel(videosPart);
    videosLabel->setFixedHeight(18);
    videosLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    videos->addWidget(videosLabel);
    auto *listRow = new QHBoxLayout;
    sideRows_ << listRow;
    listRow->setSpacing(kSideGap);
    videosList = new QListWidget(videosPart);
    videosList->setMinimumHeight(kVideosListHeight);
    // Sharing the panel's height with the downloads by the stretch factors.
    videosList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    videosList->setFont(UiFont(kFieldFontPx, true));
    listRow->addWidget(videosList);
    checkVideoButton = sideButton(videosPart, tr("Check this video"));
    addCheckedButton = sideButton(videosPart, tr("Add ticked"));
    addAllButton = sideButton(videosPart, tr("Add all"));
    addButtonColumn(listRow, {checkVideoButton, addCheckedButton, addAllButton});
    videos->addLayout(listRow);
    videosLabel->setBuddy(videosList);
    videosPart->hide();
    parts->addWidget(videosPart, 1);

    // The downloads of this session and those left from the last, always in
    // view: the list grows with the window.
    queuePanel = new QueuePanel(panel);
    queuePanel->layout()->setContentsMargins(0, 0, 0, kAfterQueue);
    parts->addWidget(queuePanel, 2);

    // The log keeps collecting while hidden; "Show log" shows it under the list.
    logPart = new QWidget(panel);
    QHBoxLayout *logRow = sideBySide(logPart, 0);
    sideRows_ << logRow;
    logView = new QPlainTextEdit(logPart);
    logView->setFixedHeight(kLogHeight);
    logView->setReadOnly(true);
    // Read-only, yet read by keyboard: the caret moves and selects, Tab leaves.
    logView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    logView->setFocusPolicy(Qt::StrongFocus);
    logView->setTabChangesFocus(true);
    logRow->addWidget(logView);
    saveLogButton = sideButton(logPart, tr("Save log"));
    addButtonColumn(logRow, {saveLogButton});
    logPart->hide();
    parts->addWidget(logPart);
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
    // So is the field inside an editable list, where the caret is.
    for (const auto &[list, caption] :
         {std::pair{qualityList, qualityLabel}, std::pair{kindList, kindLabel},
          std::pair{videoFormatList, videoFormatLabel},
          std::pair{audioFormatList, audioFormatLabel}}) {
        list->setAccessibleName(CaptionName(caption->text()));
        list->lineEdit()->setAccessibleName(CaptionName(caption->text()));
    }
    // A marker reads as its row's name and the row's state (accessibility.h).
    addressMarker->setAccessibleName(tr("Address"));
    titleMarker->setAccessibleName(tr("Title"));
    qualityMarker->setAccessibleName(tr("Quality"));
    formatMarker->setAccessibleName(tr("Format"));
    folderMarker->setAccessibleName(tr("Folder"));
    for (ValidationMarker *marker :
         {addressMarker, titleMarker, formatMarker, qualityMarker, folderMarker}) {
        connect(marker, &ValidationMarker::switchedOn, marker,
                [marker] { AnnounceMarkerChange(marker); });
        connect(marker, &ValidationMarker::switchedOff, marker,
                [marker] { AnnounceMarkerChange(marker); });
    }
    busyBar->setAccessibleName(tr("Checking the address"));
    donatePicture->setAccessibleName(tr("Donate"));
    logView->setAccessibleName(tr("Log"));
    videosList->setAccessibleName(tr("Videos on the page"));
    setAccessibleName(windowTitle());
}

void MainWindow::fitToScreen() {
    const QScreen *screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    // The window manager's frame is known once the window is shown; until
    // then allow for a title bar.
    QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize room = area.size() - frame;
    const int handle = splitter_->handleWidth();
    const bool beside = room.width() >= kClientSize.width() + handle + kPanelMinWidth;
    // The place the panel had on the other side is kept for a screen that has room for it.
    if (splitter_->orientation() != (beside ? Qt::Horizontal : Qt::Vertical))
        rememberPanel();
    splitter_->setOrientation(beside ? Qt::Horizontal : Qt::Vertical);
    panel->setMinimumSize(beside ? QSize(kPanelMinWidth, 0) : QSize(0, kPanelMinHeight));
    // Beside the form a list or the log takes the panel's width, its buttons under it.
    for (QBoxLayout *row : sideRows_)
        row->setDirection(beside ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The form grows no further than itself in the splitter's direction;
    // the other way it takes the window's (a splitter is no taller or wider
    // than its parts allow).
    scroller_->setMaximumSize(beside ? QSize(kClientSize.width(), QWIDGETSIZE_MAX)
                                     : QSize(QWIDGETSIZE_MAX, kClientSize.height()));

    setMinimumSize(QSize(320, 240).boundedTo(room));
    setMaximumSize(room);
    const PanelPlace remembered = ReadPanelPlace(beside);
    QSize size =
        remembered.size.isValid()
            ? remembered.size
            : (beside ? QSize(kClientSize.width() + handle + kPanelWidth, kClientSize.height())
                      : QSize(kClientSize.width(), kClientSize.height() + handle + kPanelHeight));
    size = size.boundedTo(room).expandedTo(minimumSize());
    resize(size);
    // The form whole where the window holds it, the panel the rest.
    if (beside) {
        const int form = qMin(kClientSize.width(), size.width() - handle - kPanelMinWidth);
        splitter_->setSizes({form, size.width() - handle - form});
    } else {
        const int form = qMin(kClientSize.height(), size.height() - handle - kPanelMinHeight);
        splitter_->setSizes({form, size.height() - handle - form});
    }
    if (!remembered.splitter.isEmpty())
        splitter_->restoreState(remembered.splitter);
    // Kept on the screen, whole.
    QRect placed(pos(), size + frame);
    if (!area.contains(placed)) {
        placed.moveRight(qMin(placed.right(), area.right()));
        placed.moveBottom(qMin(placed.bottom(), area.bottom()));
        placed.moveLeft(qMax(placed.left(), area.left()));
        placed.moveTop(qMax(placed.top(), area.top()));
        move(placed.topLeft());
    }
}

void MainWindow::rememberPanel() {
    if (isVisible())
        WritePanelPlace(splitter_->orientation() == Qt::Horizontal,
                        {size(), splitter_->saveState()});
}

bool MainWindow::logShown() const {
    return logPart->isVisibleTo(this);
}

void MainWindow::toggleLog() {
    const bool show = !logShown();
    logPart->setVisible(show);
    logToggle->setText(show ? tr("Hide log") : tr("Show log"));
    if (show)
        logView->verticalScrollBar()->setValue(logView->verticalScrollBar()->maximum());
}

void MainWindow::setTabOrder() {
    // The rows from top to bottom, each with its button, then the buttons at
    // the bottom, then the log when it shows. Markers, labels and hidden
    // controls are no stops.
    QWidget *chain[] = {addressField,  checkUrlButton,     titleField,       qualityList,
                        kindList,      videoFormatList,    audioFormatList,  normalizeBox,
                        folderField,   selectFolderButton, logToggle,        downloadButton,
                        donatePicture, cancelButton,       closeButton,      helpButton,
                        videosList,    checkVideoButton,   addCheckedButton, addAllButton};
    QList<QWidget *> order(std::begin(chain), std::end(chain));
    order << queuePanel->focusChain() << logView << saveLogButton;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}
