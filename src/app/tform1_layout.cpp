// Builds the window's controls at their fixed places.
#include "app/accessibility.h"
#include "app/clicklabel.h"
#include "app/tform1.h"
#include "app/uifont.h"
#include "app/windowpalette.h"
#include "controls/jvswitch.h"
#include "controls/tzorvwait.h"
#include "pipelines/formattable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Creates the window's controls at fixed pixel positions on Client, a 964 by 678 surface inside a
// scroll area, and gives them fonts, colours, spoken names and a tab order. buildControls runs
// first and ends with describeForAssistiveTools; setTabOrder then links the controls it has stored
// in the members. The helper functions before it each make or adjust one kind of widget, so a row
// is built as caption, field, button and marker. On a small screen fitToScreen shrinks the window
// and leaves Client alone, so the controls keep their places and scroll.
const QSize kClientSize(964, 678);
const QColor kBand(65, 67, 79);
const QColor kMaroon(128, 0, 0);
constexpr int kFieldFontPx = 13;  // input fields and lists
constexpr int kStatusFontPx = 15; // status line, step label, wait label
constexpr int kLabelFontPx = 11;  // the window's default font
constexpr int kGroupCaption = 16; // height of a group box's caption band

// Returns the widget with its own type, so a control is created, placed and stored in one
// expression. The coordinates count from the parent's top left corner.
template <typename W> W *place(W *widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The size is taken once, from the text and font of this moment. Text set later does not resize
// the label, which suits Label1: it is cleared and then given the same caption again.
QLabel *autoLabel(QWidget *parent, const QString &text, int left, int top) {
    auto *label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

void paintBand(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // A child widget lets its parent's background show through unless it fills its own, so the
    // palette colour alone would not be seen.
    widget->setAutoFillBackground(true);
}

// Fixed-size label in the status style: bold, opaque on the face colour.
QLabel *statusLabel(QWidget *parent, const QString &text, Qt::Alignment align, const QColor &color,
                    int left, int top, int width, int height) {
    auto *label = place(new QLabel(text, parent), left, top, width, height);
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
    auto *box = place(new QComboBox(parent), left, top, width, 24);
    box->setEditable(true);
    // Text confirmed with Enter must not become an entry. bffd3Click uses the row number of
    // ComboBox1 to pick from Urls and the row number of a format list as the job's format, so an
    // extra entry would break that match.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFont(UiFont(kFieldFontPx, true));
    box->addItems(entries);
    // The open list shows its entries at once; a longer one scrolls.
    box->setMaxVisibleItems(15);
    return box;
}

QLineEdit *field(QWidget *parent, int left, int top) {
    // The width leaves room for the rest of the row: a field at 48 ends at 830, followed by the
    // button at 836 and the marker at 928.
    auto *edit = place(new QLineEdit(parent), left, top, 782, 24);
    edit->setFont(UiFont(kFieldFontPx, true));
    return edit;
}

QPushButton *button(QWidget *parent, const QString &text, int left, int top, int width = 88) {
    auto *b = place(new QPushButton(text, parent), left, top, width, 25);
    FitText(b, text, 10);
    return b;
}

TJvSwitch *marker(QWidget *parent, int left, int top) {
    auto *sw = place(new TJvSwitch(parent), left, top, 28, 28);
    sw->setCaption(QStringLiteral(" "));
    sw->setColor(kFace);
    sw->setShowFocus(false);
    sw->setGlyphOn(QPixmap(QStringLiteral(":/images/marker_on.png")));
    sw->setGlyphOff(QPixmap(QStringLiteral(":/images/marker_off.png")));
    // Tab has to stop at a marker, because that is where a keyboard user hears the state of its
    // row.
    sw->setFocusPolicy(Qt::StrongFocus);
    return sw;
}

// A group box whose children are placed relative to the area below its caption.
QWidget *groupClient(QGroupBox *group) {
    auto *client = new QWidget(group);
    // For gvc, 401 by 76, this gives an area of 401 by 60 that starts 16 pixels down. As a child
    // of the group box it is enabled and disabled with it, so ComboBox2Change can switch a whole
    // set of options through the group alone.
    client->setGeometry(0, kGroupCaption, group->width(), group->height() - kGroupCaption);
    return client;
}

} // namespace

// Must run before setTabOrder, setUpKeyboard and connectHandlers, which use the controls made
// here. No command is connected yet, so the starting values set below run no handler.
void TForm1::buildControls() {
    setWindowTitle(QStringLiteral("Tavrix"));
    setFixedSize(kClientSize);
    setFont(UiFont(kLabelFontPx, true));
    // The window's own colours under every desktop theme, light or dark.
    setPalette(WindowPalette());
    setAutoFillBackground(true);

    Client = new QWidget;
    Client->setFixedSize(kClientSize);
    Client->setAutoFillBackground(true);
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus); // the tab order is the controls'
    // The scroll area becomes the owner of Client, which was created without a parent. By default
    // it does not resize its widget, so Client keeps its full size and scroll bars appear when the
    // window is smaller.
    scroller_->setWidget(Client);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller_);
    QWidget *const parent = Client;

    Bevel1 = place(new QFrame(parent), 10, 8, 942, 120);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Image1 = place(new QLabel(parent), 32, 19, 100, 100);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    // FormCreate centres this banner later: (964 - 495) / 2 moves it from x = 208 to x = 234.
    Image3 = place(new QLabel(parent), 208, 32, 495, 63);
    Image3->setPixmap(QPixmap(QStringLiteral(":/images/banner.png")));
    Label12 = place(new QLabel(QStringLiteral("Ver.  1.10"), parent), 893, 107, 47, 15);
    Label12->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FitText(Label12, Label12->text(), 0);

    Panel1 = place(new QFrame(parent), 8, 136, 946, 26);
    paintBand(Panel1, kBand);

    Label1 = autoLabel(parent, QStringLiteral("1. YouTube URL:"), 32, 177);
    Label9 = statusLabel(parent, QStringLiteral("CHECKING URL, PLEASE WAIT..."), Qt::AlignHCenter,
                         kMaroon, 320, 173, 252, 19);
    // Shown by bffd1Click when a check starts; checkEnded and the reset in CancelTexts hide it
    // again.
    Label9->hide();
    mw1 = place(new TMZorvWait(parent), 576, 174, 100, 16);
    mw1->setColorLow(Qt::red);
    mw1->setColorHi(Qt::red);
    mw1->setBackColor(kFace);
    mw1->setMaxValue(100);
    mw1->setBarSize(12);
    mw1->setPosition(0);
    mw1->setBreakPos(99);
    mw1->setActivo(false);
    txtLink = field(parent, 48, 195);
    bffd1 = button(parent, QStringLiteral("Check Url"), 836, 194);
    jv1 = marker(parent, 928, 191);

    Label2 = autoLabel(parent, QStringLiteral("2. Title:"), 32, 230);
    txtVideoTitle = field(parent, 48, 246);
    jv2 = marker(parent, 928, 242);

    Label4 = autoLabel(parent, QStringLiteral("3. Select Download Quality:"), 32, 276);
    // Empty until checkEnded fills it with the qualities found, whose rows have to match Urls
    // index by index.
    ComboBox1 = list(parent, {}, 48, 292, 782);
    jv4 = marker(parent, 928, 288);

    Label3 = autoLabel(
        parent, QStringLiteral("4. Select Download Format:     (Video or Audio only)"), 32, 333);
    // The positions carry the meaning: row 0 is video and row 1 is audio, both for ComboBox2Change
    // and for bffd3Click. The trailing spaces belong to the entries, and ItemIndex compares the
    // text exactly, so typed text has to include them.
    ComboBox2 =
        list(parent, {QStringLiteral("Video "), QStringLiteral("Audio only ")}, 48, 351, 782);
    jv3 = marker(parent, 928, 347);

    gvc = place(new QGroupBox(QStringLiteral("Video File Options"), parent), 48, 385, 401, 76);
    QWidget *videoArea = groupClient(gvc);
    Label10 = autoLabel(videoArea, QStringLiteral("Video Convert"), 8, 10);
    // The job receives the row number of this list and not its text, so the order of the entries
    // matters.
    ComboBox4 = list(videoArea, VideoItemTexts(), 90, 6, 300);

    gac = place(new QGroupBox(QStringLiteral("Audio Output Options"), parent), 456, 385, 374, 76);
    QWidget *audioArea = groupClient(gac);
    Label11 = autoLabel(audioArea, QStringLiteral("Format"), 11, 10);
    ComboBox3 = list(audioArea, AudioItemTexts(), 70, 6, 288);
    CheckBox1 =
        place(new QCheckBox(QStringLiteral("Normalize Audio (Only MP3 and WAV files)"), audioArea),
              12, 32, 248, 19);
    FitText(CheckBox1, CheckBox1->text(), 24);
    CheckBox1->setChecked(true);
    // Agrees with row 0, video, which ComboBox2 selects by itself when it is filled. FormCreate
    // calls ComboBox2Change once the saved choice is known.
    gac->setEnabled(false);

    Label6 = autoLabel(parent, QStringLiteral("5. Download to:"), 30, 467);
    downloadto = field(parent, 46, 485);
    ZorvSwitch11 = button(parent, QStringLiteral("Select Dir"), 834, 485);
    jv5 = marker(parent, 926, 481);

    step =
        statusLabel(parent, QStringLiteral("Step 1/4"), Qt::AlignLeft, Qt::black, 32, 517, 72, 19);
    step->hide();
    Label5 = statusLabel(parent, QStringLiteral("STATUS: READY"), Qt::AlignHCenter, Qt::black, 112,
                         517, 716, 19);

    Panel2 = place(new QFrame(parent), 8, 553, 946, 66);
    paintBand(Panel2, kBand);
    Label7 = autoLabel(Panel2, QStringLiteral("6. Progress Download::"), 23, 7);
    QPalette bandText = Label7->palette();
    bandText.setColor(QPalette::WindowText, kFace);
    Label7->setPalette(bandText);
    ProgressBar1 = place(new QProgressBar(Panel2), 30, 24, 782, 25);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    bffd3 = button(Panel2, QStringLiteral("Download"), 832, 24);

    Image2 = place(new ClickLabel(parent), 21, 642, 92, 26);
    Image2->setCursor(Qt::PointingHandCursor);
    Label8 = autoLabel(
        parent,
        QStringLiteral("You can make a donation if you would like to support our work. Thanks!"),
        120, 648);
    bffd2 = button(parent, QStringLiteral("Cancel"), 646, 643);
    bffd4 = button(parent, QStringLiteral("Close"), 740, 643);
    Button5 = button(parent, QStringLiteral("Help"), 832, 642);

    // The log and its button sit just below the client area: not seen, but
    // the log keeps collecting and Tab still reaches "Save log".
    Memo1 = place(new QPlainTextEdit(parent), 16, 680, 776, 0);
    Memo1->setReadOnly(true);
    Button1 = button(parent, QStringLiteral("Save log"), 802, 680, 154);

    // The timer repeats until something stops it. cancelarTimer does so as its last step, because
    // showCancelled has just started it again through CancelTexts; stopped any earlier, it would
    // repeat the reset every 100 ms.
    cancelar.setInterval(100);
    cancelar.setSingleShot(false);
    describeForAssistiveTools();
}

void TForm1::describeForAssistiveTools() {
    // Screen readers name every field by its caption.
    Label1->setBuddy(txtLink);
    Label2->setBuddy(txtVideoTitle);
    Label4->setBuddy(ComboBox1);
    Label3->setBuddy(ComboBox2);
    Label10->setBuddy(ComboBox4);
    Label11->setBuddy(ComboBox3);
    Label6->setBuddy(downloadto);
    Label7->setBuddy(ProgressBar1);
    // A marker reads as its row's name and the row's state (accessibility.h).
    jv1->setAccessibleName(QStringLiteral("Address"));
    jv2->setAccessibleName(QStringLiteral("Title"));
    jv4->setAccessibleName(QStringLiteral("Quality"));
    jv3->setAccessibleName(QStringLiteral("Format"));
    jv5->setAccessibleName(QStringLiteral("Folder"));
    // The marker is also the context of both connections, so they end with it and the captured
    // pointer cannot outlive it.
    for (TJvSwitch *marker : {jv1, jv2, jv3, jv4, jv5}) {
        connect(marker, &TJvSwitch::OnOn, marker, [marker] { AnnounceMarkerChange(marker); });
        connect(marker, &TJvSwitch::OnOff, marker, [marker] { AnnounceMarkerChange(marker); });
    }
    // These controls have no caption label set as their buddy, so they are named directly.
    mw1->setAccessibleName(QStringLiteral("Checking the address"));
    Image2->setAccessibleName(QStringLiteral("Donate"));
    Memo1->setAccessibleName(QStringLiteral("Log"));
}

// Runs at start-up and again whenever the window changes screens. Both outcomes set the minimum
// and the maximum size, so a window shrunk for a small screen gets its full size back on a larger
// one.
void TForm1::fitToScreen() {
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window manager's frame is known once the window is shown; until
    // then allow for a title bar.
    QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // A free area of 1366 by 700 with a title bar of 30 leaves 1366 by 670. As 670 is less than
    // 678, the window becomes 964 by 670 and its controls scroll.
    const QSize room = area.size() - frame;
    if (room.width() >= kClientSize.width() && room.height() >= kClientSize.height()) {
        setFixedSize(kClientSize);
        return;
    }
    // The limits have to be loosened before resize(), because the fixed size set in buildControls
    // would hold the window at 964 by 678. The minimum works out at 320 by 240.
    setMinimumSize(kClientSize.boundedTo(QSize(320, 240)));
    setMaximumSize(kClientSize);
    resize(kClientSize.boundedTo(room));
    move(area.topLeft());
}

// Tab follows this array instead of the order of creation: the address, title, quality and folder
// come first, the log and its button last. A new control that takes the focus needs its place
// here.
void TForm1::setTabOrder() {
    QWidget *chain[] = {txtLink,   txtVideoTitle, ComboBox1, downloadto, bffd1,     ZorvSwitch11,
                        bffd2,     bffd4,         Button5,   ComboBox2,  bffd3,     jv1,
                        jv2,       jv3,           jv4,       jv5,        ComboBox4, CheckBox1,
                        ComboBox3, Memo1,         Button1};
    // Starts at 1 because each call links an entry to the one before it: 21 entries make 20 links.
    // The QWidget:: prefix is needed, as this method's own name hides the static function.
    for (size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
