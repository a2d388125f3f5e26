/*
 * Builds a column of controls for the extras of a download and converts between them and an
 * ExtrasChoice. setChoice() fills the controls and choice() reads them back, parsing the text
 * fields anew each time, so no parsed copy has to be kept in step. Each edit of a control runs
 * update(), which parses the same fields only to set the notes, the greyed-out controls and the
 * descriptions for screen readers, and then emits changed(). The one value without a control is
 * sponsorApi_, which is carried through from setChoice() to choice().
 */
#include "app/downloadoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The controls are created in the order in which the header declares the members, and Qt's default
// Tab order is the order of creation. Moving a member there therefore moves its place under Tab,
// whatever the layout below shows.
DownloadOptions::DownloadOptions(QWidget *parent)
    : QWidget(parent), languages_(new QLineEdit(this)), languagesNote_(new QLabel(this)),
      automatic_(new QCheckBox(tr("&Automatic captions where a language has no subtitles"), this)),
      beside_(new QCheckBox(tr("Subtitles &beside the file, not embedded"), this)),
      only_(new QCheckBox(tr("Subtitles &only, no video or sound"), this)),
      chapters_(new QCheckBox(tr("&Embed chapters"), this)),
      split_(new QCheckBox(tr("One &file per chapter, in a folder named after the title"), this)),
      section_(new QLineEdit(this)), sectionNote_(new QLabel(this)), sponsor_(new QComboBox(this)),
      sponsorCategories_(new QLineEdit(this)), sponsorNote_(new QLabel(this)),
      sponsorApi_(SponsorChoice::DefaultSponsorApi()) {
    setObjectName(QStringLiteral("downloadOptions"));
    languages_->setObjectName(QStringLiteral("subtitleLanguages"));
    languages_->setPlaceholderText(tr("none; en, de; or all"));
    languages_->setAccessibleName(tr("Subtitle languages"));
    languages_->setAccessibleDescription(
        tr("Language codes separated by commas, or all; empty for no subtitles"));
    languagesNote_->setObjectName(QStringLiteral("subtitleLanguagesNote"));
    languagesNote_->setTextFormat(Qt::PlainText);
    languagesNote_->setWordWrap(true);
    automatic_->setObjectName(QStringLiteral("automaticCaptions"));
    beside_->setObjectName(QStringLiteral("subtitlesBeside"));
    only_->setObjectName(QStringLiteral("subtitlesOnly"));
    chapters_->setObjectName(QStringLiteral("embedChapters"));
    split_->setObjectName(QStringLiteral("splitChapters"));
    chapters_->setChecked(true);
    section_->setObjectName(QStringLiteral("section"));
    section_->setPlaceholderText(tr("the whole video; 1:30-3:45; 45:00-end"));
    section_->setAccessibleName(tr("Section"));
    sectionNote_->setObjectName(QStringLiteral("sectionNote"));
    sectionNote_->setTextFormat(Qt::PlainText);
    sectionNote_->setWordWrap(true);

    auto *caption = new QLabel(tr("&Subtitle languages:"), this);
    caption->setBuddy(languages_);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(caption, languages_);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(form);
    column->addWidget(languagesNote_);
    for (QCheckBox *box : {automatic_, beside_, only_, chapters_, split_})
        column->addWidget(box);
    auto *sectionCaption = new QLabel(tr("Sec&tion:"), this);
    sectionCaption->setBuddy(section_);
    auto *sectionForm = new QFormLayout;
    sectionForm->setContentsMargins(0, 0, 0, 0);
    sectionForm->addRow(sectionCaption, section_);
    column->addLayout(sectionForm);
    column->addWidget(sectionNote_);

    sponsor_->setObjectName(QStringLiteral("sponsorSegments"));
    // An entry's index is its SponsorChoice::Mode: choice(), setChoice() and update() cast between
    // the two, so the texts must keep the enum's order.
    sponsor_->addItems(SponsorModeTexts());
    sponsor_->setAccessibleName(tr("Sponsor segments"));
    sponsor_->setAccessibleDescription(
        tr("Parts of a YouTube video that SponsorBlock's viewers marked, asked of its segment "
           "list when chosen"));
    sponsorCategories_->setObjectName(QStringLiteral("sponsorCategories"));
    sponsorCategories_->setAccessibleName(tr("Sponsor segment categories"));
    sponsorCategories_->setText(
        SponsorChoice::DefaultSponsorCategories().join(QStringLiteral(", ")));
    sponsorNote_->setObjectName(QStringLiteral("sponsorCategoriesNote"));
    sponsorNote_->setTextFormat(Qt::PlainText);
    sponsorNote_->setWordWrap(true);
    auto *sponsorCaption = new QLabel(tr("S&ponsor segments:"), this);
    sponsorCaption->setBuddy(sponsor_);
    auto *categoriesCaption = new QLabel(tr("Se&gment categories:"), this);
    categoriesCaption->setBuddy(sponsorCategories_);
    auto *sponsorForm = new QFormLayout;
    sponsorForm->setContentsMargins(0, 0, 0, 0);
    sponsorForm->addRow(sponsorCaption, sponsor_);
    sponsorForm->addRow(categoriesCaption, sponsorCategories_);
    column->addLayout(sponsorForm);
    column->addWidget(sponsorNote_);

    // Connected only after the starting values are set, so that filling the controls above does
    // not run update() over and over. The one call at the end brings notes and enabled states in
    // line with those values.
    connect(languages_, &QLineEdit::textChanged, this, &DownloadOptions::update);
    connect(section_, &QLineEdit::textChanged, this, &DownloadOptions::update);
    connect(sponsorCategories_, &QLineEdit::textChanged, this, &DownloadOptions::update);
    connect(sponsor_, &QComboBox::currentIndexChanged, this, &DownloadOptions::update);
    for (QCheckBox *box : {automatic_, beside_, only_, chapters_, split_})
        connect(box, &QCheckBox::toggled, this, &DownloadOptions::update);
    update();
}

// Stops at the first field that cannot be parsed and returns nothing, never a partly filled
// choice. Empty languages and an empty section are valid: they skip the parsing and leave those
// parts as ExtrasChoice starts them.
std::optional<ExtrasChoice> DownloadOptions::choice() const {
    ExtrasChoice choice;
    const QString text = languages_->text().trimmed();
    if (!text.isEmpty()) {
        const std::optional<QStringList> codes = ParseSubtitleLanguages(text);
        if (!codes)
            return std::nullopt;
        choice.subtitles = *codes;
    }
    const bool subtitles = choice.wantsSubtitles();
    // A greyed-out box keeps its tick, so the ticks alone do not decide: without subtitle
    // languages the three subtitle options are off even if ticked. Likewise subtitles only wins
    // over one file per chapter, as there is no video to split.
    choice.automaticCaptions = subtitles && automatic_->isChecked();
    choice.subtitlesBeside = subtitles && beside_->isChecked();
    choice.subtitlesOnly = subtitles && only_->isChecked();
    choice.chapters = chapters_->isChecked();
    choice.splitChapters = !choice.subtitlesOnly && split_->isChecked();
    if (const QString section = section_->text().trimmed(); !section.isEmpty()) {
        choice.section = ParseSection(section);
        if (!choice.section)
            return std::nullopt;
    }
    // The api goes along even when the mode is Off, so that a choice read here and shown again by
    // setChoice() does not lose it.
    choice.sponsor.mode = SponsorChoice::Mode(sponsor_->currentIndex());
    choice.sponsor.api = sponsorApi_;
    // The categories are read only while segments are marked or cut. With the mode Off, unreadable
    // text in the disabled field does not hold up a download, and the categories stay as
    // ExtrasChoice starts them.
    if (choice.sponsor.on()) {
        const std::optional<QStringList> categories =
            ParseSponsorCategories(sponsorCategories_->text());
        if (!categories)
            return std::nullopt;
        choice.sponsor.categories = *categories;
    }
    return choice;
}

// Each setter that alters its control runs update() at once, so changed() can go out several times
// while the controls show a mix of the old and the new choice. The call at the end comes after
// sponsorApi_ is set and emits changed() for the complete choice, even if no control was altered.
void DownloadOptions::setChoice(const ExtrasChoice &choice) {
    languages_->setText(choice.subtitles.join(QStringLiteral(", ")));
    automatic_->setChecked(choice.automaticCaptions);
    beside_->setChecked(choice.subtitlesBeside);
    only_->setChecked(choice.subtitlesOnly);
    chapters_->setChecked(choice.chapters);
    split_->setChecked(choice.splitChapters);
    section_->setText(choice.section ? SectionText(*choice.section) : QString());
    sponsor_->setCurrentIndex(int(choice.sponsor.mode));
    sponsorCategories_->setText(choice.sponsor.categories.join(QStringLiteral(", ")));
    sponsorApi_ = choice.sponsor.api;
    update();
}

// Hides QWidget::update(), so a plain update() in this class does not ask for a repaint. It emits
// changed() on every call, whether or not the resulting choice differs, and it must not alter a
// control it is connected to, or it would call itself.
void DownloadOptions::update() {
    const QString text = languages_->text().trimmed();
    const bool valid = text.isEmpty() || ParseSubtitleLanguages(text).has_value();
    const bool subtitles = valid && !text.isEmpty();
    languagesNote_->setText(
        valid ? QString() : tr("Write language codes separated by commas (en, de), or all"));
    languagesNote_->setVisible(!valid);
    languages_->setAccessibleDescription(
        valid ? tr("Language codes separated by commas, or all; empty for no subtitles")
              : languagesNote_->text());
    // Disabling leaves the ticks alone, so they count again once languages are typed in. Ticking
    // subtitles only, while there are languages, greys out the boxes for subtitles beside the file
    // and for splitting; ticking the split greys out subtitles only.
    automatic_->setEnabled(subtitles);
    beside_->setEnabled(subtitles && !only_->isChecked());
    only_->setEnabled(subtitles && !split_->isChecked());
    split_->setEnabled(!(subtitles && only_->isChecked()));
    const QString section = section_->text().trimmed();
    const bool sectionValid = section.isEmpty() || ParseSection(section).has_value();
    sectionNote_->setText(sectionValid ? QString()
                                       : tr("Write START-END, each [[h:]m:]s, as in 1:30-3:45; "
                                            "END may be end"));
    sectionNote_->setVisible(!sectionValid);
    section_->setAccessibleDescription(sectionValid ? tr("Empty for the whole video")
                                                    : sectionNote_->text());
    const bool sponsor = sponsor_->currentIndex() != int(SponsorChoice::Mode::Off);
    sponsorCategories_->setEnabled(sponsor);
    // The note's text doubles as the verdict: it is empty when the categories can be read and also
    // when the mode is Off, where they are not checked at all.
    sponsorNote_->setText(sponsor ? SponsorCategoriesProblem(sponsorCategories_->text())
                                  : QString());
    const bool categoriesValid = sponsorNote_->text().isEmpty();
    sponsorNote_->setVisible(!categoriesValid);
    sponsorCategories_->setAccessibleDescription(
        categoriesValid ? tr("Categories separated by commas, or all") : sponsorNote_->text());
    emit changed();
}

QStringList DownloadOptions::SponsorModeTexts() {
    return {tr("Left as they are"), tr("Marked as chapters"), tr("Cut out")};
}

// Tests whether parsing gave a result, the same test choice() makes, so the note and the refused
// choice agree.
QString DownloadOptions::SponsorCategoriesProblem(const QString &text) {
    if (ParseSponsorCategories(text))
        return {};
    return tr("Write categories separated by commas, of %1; or all")
        .arg(KnownSponsorCategories().join(QStringLiteral(", ")));
}
