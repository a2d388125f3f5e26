// Builds the window's controls at their fixed places.
#include "clicklabel.h"
#include "formattable.h"
#include "jvswitch.h"
#include "tform1.h"
#include "tzorvwait.h"
#include "uifont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QColor kFace(212, 208, 199);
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

void paintBand(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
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
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFont(UiFont(kFieldFontPx, true));
    box->addItems(entries);
    box->setMaxVisibleItems(qMax(1, int(entries.size())));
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

TJvSwitch *marker(QWidget *parent, int left, int top) {
    auto *sw = place(new TJvSwitch(parent), left, top, 28, 28);
    sw->setCaption(QStringLiteral(" "));
    sw->setColor(kFace);
    sw->setShowFocus(false);
    sw->setGlyphOn(QPixmap(QStringLiteral(":/images/marker_on.png")));
    sw->setGlyphOff(QPixmap(QStringLiteral(":/images/marker_off.png")));
    sw->setFocusPolicy(Qt::StrongFocus);
    return sw;
}

// A group box whose children are placed relative to the area below its caption.
QWidget *groupClient(QGroupBox *group) {
    auto *client = new QWidget(group);
    client->setGeometry(0, kGroupCaption, group->width(), group->height() - kGroupCaption);
    return client;
}

} // namespace

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral("Tavrix"));
    setFixedSize(964, 678);
    setFont(UiFont(kLabelFontPx, true));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kFace);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    Bevel1 = place(new QFrame(this), 10, 8, 942, 120);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Image1 = place(new QLabel(this), 32, 19, 100, 100);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    Image3 = place(new QLabel(this), 208, 32, 495, 63);
    Image3->setPixmap(QPixmap(QStringLiteral(":/images/banner.png")));
    Label12 = place(new QLabel(QStringLiteral("Ver.  1.10"), this), 893, 107, 47, 15);
    Label12->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FitText(Label12, Label12->text(), 0);

    Panel1 = place(new QFrame(this), 8, 136, 946, 26);
    paintBand(Panel1, kBand);

    Label1 = autoLabel(this, QStringLiteral("1. YouTube URL:"), 32, 177);
    Label9 = statusLabel(this, QStringLiteral("CHECKING URL, PLEASE WAIT..."), Qt::AlignHCenter,
                         kMaroon, 320, 173, 252, 19);
    Label9->hide();
    mw1 = place(new TMZorvWait(this), 576, 174, 100, 16);
    mw1->setColorLow(Qt::red);
    mw1->setColorHi(Qt::red);
    mw1->setBackColor(kFace);
    mw1->setMaxValue(100);
    mw1->setBarSize(12);
    mw1->setPosition(0);
    mw1->setBreakPos(99);
    mw1->setActivo(false);
    txtLink = field(this, 48, 195);
    bffd1 = button(this, QStringLiteral("Check Url"), 836, 194);
    jv1 = marker(this, 928, 191);

    Label2 = autoLabel(this, QStringLiteral("2. Title:"), 32, 230);
    txtVideoTitle = field(this, 48, 246);
    jv2 = marker(this, 928, 242);

    Label4 = autoLabel(this, QStringLiteral("3. Select Download Quality:"), 32, 276);
    ComboBox1 = list(this, {}, 48, 292, 782);
    jv4 = marker(this, 928, 288);

    Label3 = autoLabel(this, QStringLiteral("4. Select Download Format:     (Video or Audio only)"),
                       32, 333);
    ComboBox2 = list(this, {QStringLiteral("Video "), QStringLiteral("Audio only ")}, 48, 351, 782);
    jv3 = marker(this, 928, 347);

    gvc = place(new QGroupBox(QStringLiteral("Video File Options"), this), 48, 385, 401, 76);
    QWidget *videoArea = groupClient(gvc);
    Label10 = autoLabel(videoArea, QStringLiteral("Video Convert"), 8, 10);
    ComboBox4 = list(videoArea, VideoItemTexts(), 90, 6, 300);

    gac = place(new QGroupBox(QStringLiteral("Audio Output Options"), this), 456, 385, 374, 76);
    QWidget *audioArea = groupClient(gac);
    Label11 = autoLabel(audioArea, QStringLiteral("Format"), 11, 10);
    ComboBox3 = list(audioArea, AudioItemTexts(), 70, 6, 288);
    CheckBox1 =
        place(new QCheckBox(QStringLiteral("Normalize Audio (Only MP3 and WAV files)"), audioArea),
              12, 32, 248, 19);
    FitText(CheckBox1, CheckBox1->text(), 24);
    CheckBox1->setChecked(true);
    gac->setEnabled(false);

    Label6 = autoLabel(this, QStringLiteral("5. Download to:"), 30, 467);
    downloadto = field(this, 46, 485);
    ZorvSwitch11 = button(this, QStringLiteral("Select Dir"), 834, 485);
    jv5 = marker(this, 926, 481);

    step = statusLabel(this, QStringLiteral("Step 1/4"), Qt::AlignLeft, Qt::black, 32, 517, 72, 19);
    step->hide();
    Label5 = statusLabel(this, QStringLiteral("STATUS: READY"), Qt::AlignHCenter, Qt::black, 112,
                         517, 716, 19);

    Panel2 = place(new QFrame(this), 8, 553, 946, 66);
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

    Image2 = place(new ClickLabel(this), 21, 642, 92, 26);
    Image2->setCursor(Qt::PointingHandCursor);
    Label8 = autoLabel(
        this,
        QStringLiteral("You can make a donation if you would like to support our work. Thanks!"),
        120, 648);
    bffd2 = button(this, QStringLiteral("Cancel"), 646, 643);
    bffd4 = button(this, QStringLiteral("Close"), 740, 643);
    Button5 = button(this, QStringLiteral("Help"), 832, 642);

    // The log and its button sit just below the client area: not seen, but
    // the log keeps collecting and Tab still reaches "Save log".
    Memo1 = place(new QPlainTextEdit(this), 16, 680, 776, 0);
    Memo1->setReadOnly(true);
    Button1 = button(this, QStringLiteral("Save log"), 802, 680, 154);

    cancelar.setInterval(100);
    cancelar.setSingleShot(false);
}

void TForm1::setTabOrder() {
    QWidget *chain[] = {txtLink,   txtVideoTitle, ComboBox1, downloadto, bffd1,     ZorvSwitch11,
                        bffd2,     bffd4,         Button5,   ComboBox2,  bffd3,     jv1,
                        jv2,       jv3,           jv4,       jv5,        ComboBox4, CheckBox1,
                        ComboBox3, Memo1,         Button1};
    for (size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
