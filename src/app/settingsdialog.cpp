/*
 * Fills a form from a copy of the settings, reads the form back into a new model and writes the
 * sections that changed. The constructor and its add...Row(s) helpers build the fields; edited()
 * starts from the copy taken at opening, which stays unchanged, and overwrites it with what the
 * fields say, helped by editFolder(), editExtras() and editSponsor(). The Save button leads to
 * acceptIfValid(), which closes the dialog only when edited() reports no problem. No file is
 * touched until the static Save() is called with the models before and after; it compares them and
 * never looks at the fields.
 */
#include "app/settingsdialog.h"

#include "app/downloadoptions.h"
#include "app/inputtext.h"
#include "pageanalysis/proxyroute.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The proxy as the field shows it: never its credentials.
QString ProxyFieldText(const ProxySettings &proxy) {
    switch (proxy.mode) {
    case ProxySettings::Mode::Environment:
        return {};
    case ProxySettings::Mode::None:
        return QStringLiteral("none");
    case ProxySettings::Mode::Given:
        break;
    }
    // An address that does not parse is shown as an empty field, just as the environment's proxy
    // is. edited() compares with this same text, so leaving the field alone keeps the stored
    // address in both cases.
    const ProxyParse parsed = ParseProxyAddress(proxy.url);
    return parsed.proxy ? ProxyShown(*parsed.proxy) : QString();
}

// Returns the widget in its own type, so that a field can be created, named and assigned in one
// expression.
template <typename W> W *Named(W *widget, const char *name, const QString &accessible) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

} // namespace

SettingsDialog::SettingsDialog(const SettingsModel &model, QWidget *parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(tr("Settings"));
    setObjectName(QStringLiteral("settingsDialog"));
    auto *form = new QFormLayout;
    addFolderRow(form);

    connections_ = Named(new QSpinBox, "connectionsField", tr("Connections per download"));
    // The range comes before the value, because a spin box clamps a value to the range it has at
    // that moment. A stored number outside the range shows as the nearest end, and edited() then
    // returns that end.
    connections_->setRange(1, TransferSettings::kMaxConnections);
    connections_->setValue(model.transfer.connections);
    form->addRow(tr("&Connections per download:"), connections_);

    parallel_ = Named(new QSpinBox, "parallelField", tr("Downloads at once"));
    parallel_->setRange(1, 4);
    parallel_->setValue(model.queue.parallel);
    form->addRow(tr("&Downloads at once:"), parallel_);

    limit_ = Named(new QLineEdit, "limitField", tr("Speed limit"));
    limit_->setPlaceholderText(tr("none (for example 500K or 2M)"));
    // A rate of 0 means no limit and leaves the field empty, so that the placeholder shows.
    // edited() turns an empty field back into 0.
    if (model.transfer.limitRate > 0)
        limit_->setText(ByteRateText(model.transfer.limitRate));
    form->addRow(tr("Speed &limit (bytes a second):"), limit_);

    proxy_ = Named(new QLineEdit, "proxyField", tr("Proxy"));
    proxy_->setPlaceholderText(tr("the environment's (or http://HOST:PORT, socks5://..., none)"));
    proxy_->setText(ProxyFieldText(model.proxy));
    form->addRow(tr("&Proxy:"), proxy_);

    mode_ = Named(new QComboBox, "normalizeModeField", tr("Normalise mode"));
    mode_->addItems({tr("Peak to full scale"), tr("Loudness"), tr("ReplayGain tags only")});
    // The index is the enum's number, and edited() casts it straight back. The three texts must
    // therefore stand in the order of AudioOptions::Mode, and a new mode needs its text at the
    // matching place.
    mode_->setCurrentIndex(int(model.audio.mode));
    form->addRow(tr("&Normalise mode:"), mode_);

    target_ = Named(new QDoubleSpinBox, "targetField", tr("Target loudness in LUFS"));
    target_->setRange(AudioOptions::kMinTarget, AudioOptions::kMaxTarget);
    // Set before the value, which is rounded to the decimals shown: with none, a stored fraction
    // becomes a whole number, and edited() returns that whole number.
    target_->setDecimals(0);
    target_->setValue(model.audio.targetLufs);
    form->addRow(tr("&Target loudness (LUFS):"), target_);

    ceiling_ = Named(new QDoubleSpinBox, "ceilingField", tr("True-peak ceiling in dBTP"));
    // Needed before setValue(): a new QDoubleSpinBox starts at 0, so a negative ceiling would be
    // clamped to 0 without this range.
    ceiling_->setRange(AudioOptions::kMinCeiling, 0);
    ceiling_->setDecimals(1);
    ceiling_->setSingleStep(0.5);
    ceiling_->setValue(model.audio.ceilingDbtp);
    form->addRow(tr("C&eiling (dBTP):"), ceiling_);

    tags_ = Named(new QCheckBox(tr("&Write tags and cover")), "tagsField", tr("Tags and cover"));
    tags_->setChecked(model.audio.tags);
    form->addRow(QString(), tags_);

    cookies_ = Named(new QLineEdit, "cookiesFileField", tr("Cookies file for yt-dlp"));
    cookies_->setText(model.ytdlp.cookiesFile);
    form->addRow(tr("Coo&kies file:"), cookies_);
    browser_ = Named(new QLineEdit, "cookiesBrowserField", tr("Browser yt-dlp takes cookies from"));
    browser_->setText(model.ytdlp.browser);
    form->addRow(tr("Cookies from &browser:"), browser_);
    keepYtdlp_ = Named(new QCheckBox(tr("Keep yt-dlp c&urrent (a verified update once a day)")),
                       "keepYtdlpCurrentField", tr("Keep yt-dlp current"));
    keepYtdlp_->setChecked(model.ytdlp.keepCurrent);
    form->addRow(QString(), keepYtdlp_);
    addExtrasRows(form);

    // The language: read once at start, so the change applies at the next.
    language_ = Named(new QComboBox, "languageField", tr("Language"));
    // The second argument is the code that edited() stores and findData() looks for, so the shown
    // text can be translated or reworded without touching the setting.
    language_->addItem(tr("The desktop's language"), QStringLiteral("system"));
    // Each language by its own name, whatever the window speaks now.
    language_->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language_->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    language_->addItem(QStringLiteral("Español"), QStringLiteral("es"));
    // findData() gives -1 for a code that is not in the list, and qMax turns that into 0, the
    // desktop's language. Saving then replaces the unknown code with "system".
    language_->setCurrentIndex(qMax(0, language_->findData(model.language.language)));
    auto *languageNote = new QLabel(tr("A change of language applies at the next start."));
    languageNote->setObjectName(QStringLiteral("languageNote"));
    languageNote->setWordWrap(true);
    form->addRow(tr("Lan&guage:"), language_);
    form->addRow(QString(), languageNote);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::acceptIfValid);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The fields were created without a parent. Adding the form to the dialog's own layout makes
    // them children of the dialog, which deletes them with itself.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    problem_ = Named(new QLabel, "settingsProblem", tr("Problem"));
    problem_->setWordWrap(true);
    // Selectable, so that the message can be copied.
    problem_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    problem_->hide();
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

// Can be called repeatedly, as it changes neither the fields nor model_. problem may be null when
// the message is not wanted. Otherwise it should come in empty: it is not cleared here, and the
// helpers write only into an empty string.
SettingsModel SettingsDialog::edited(QString *problem) const {
    SettingsModel m = model_;
    // One message is left when several fields do not read. The helpers keep the first one, while
    // the speed limit and then the proxy replace what is there. With a bad folder and a bad limit,
    // the limit is reported first, and the folder at the next try once the limit is right.
    editFolder(m, problem);
    editExtras(m, problem);
    m.transfer.connections = connections_->value();
    m.queue.parallel = parallel_->value();
    const QString limit = limit_->text().trimmed();
    // For an empty field the optional holds 0, which counts as a rate that was read and removes
    // the limit. Only text that ParseByteRate refuses gives an empty optional, and then the old
    // rate stays in m.
    if (const std::optional<qint64> rate = limit.isEmpty() ? 0 : ParseByteRate(limit))
        m.transfer.limitRate = *rate;
    else if (problem)
        *problem = tr("The speed limit is written as 500K or 2M (at least 1K), or left empty.");
    const QString proxy = proxy_->text().trimmed();
    // The comparison is with the shown text, not with the stored address. Against the address, a
    // field that leaves out the credentials would look edited, and the shortened text would be
    // stored in its place. An address that was really edited is taken as typed, so any credentials
    // have to be typed again.
    if (proxy != ProxyFieldText(model_.proxy)) { // an unchanged field keeps its credentials
        if (proxy.isEmpty()) {
            m.proxy = {};
        } else if (proxy == QLatin1String("none")) {
            m.proxy = {ProxySettings::Mode::None, {}};
        } else {
            QString cause;
            // Only tried out here: the typed text is what gets stored, and a refused address
            // leaves the old proxy in m.
            if (ProxyOfSetting({ProxySettings::Mode::Given, proxy}, &cause))
                m.proxy = {ProxySettings::Mode::Given, proxy};
            else if (problem)
                *problem = tr("Proxy: ") + cause;
        }
        // The assignments above replace the whole ProxySettings, this member included, so it is
        // put back from the copy.
        m.proxy.caFile = model_.proxy.caFile; // proxy.cfg's own, edited by hand
    }
    m.audio.mode = AudioOptions::Mode(mode_->currentIndex());
    m.audio.targetLufs = target_->value();
    m.audio.ceilingDbtp = ceiling_->value();
    m.audio.tags = tags_->isChecked();
    m.ytdlp.cookiesFile = cookies_->text().trimmed();
    m.ytdlp.browser = browser_->text().trimmed();
    m.ytdlp.keepCurrent = keepYtdlp_->isChecked();
    // The item's code, not its text or index, so the order of the languages is free.
    m.language.language = language_->currentData().toString();
    return m;
}

// Runs in place of accept() when Save is pressed. The model that edited() returns is dropped, as
// only the message counts here. A message from an earlier try is replaced, or hidden once all
// fields read.
void SettingsDialog::acceptIfValid() {
    QString problem;
    edited(&problem);
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
    if (!problem.isEmpty())
        return; // the dialog stays, saying what does not read
    accept();
}

// A section that did not change is not written, so its file stays untouched. One failure does not
// stop the rest: later files are still tried, and those already written stay written.
bool SettingsDialog::Save(const SettingsModel &before, const SettingsModel &after,
                          const QString &folder, QString *failed) {
    QStringList bad;
    // The name is appended to folder as it is, so the separator must already be there. The writer
    // runs only when changed is true, and only a failed write puts the name into bad.
    const auto write = [&](bool changed, const QString &name, auto writer) {
        if (changed && !writer(folder + name))
            bad << name;
    };
    // Only the folder is compared, as it is the one window setting edited here; a difference
    // elsewhere in the window section causes no write.
    write(before.window.folder != after.window.folder, WindowSettingsName(),
          [&](const QString &p) { return WriteWindowSettings(p, after.window); });
    write(before.extras != after.extras, ExtrasSettingsName(),
          [&](const QString &p) { return WriteExtrasSettings(p, after.extras); });
    // Compared member by member, here and in most sections below. A new field in the dialog needs
    // its member added to the comparison, or a change to it alone is never written.
    write(before.transfer.connections != after.transfer.connections ||
              before.transfer.limitRate != after.transfer.limitRate,
          TransferSettingsName(),
          [&](const QString &p) { return WriteTransferSettings(p, after.transfer); });
    // Both members go into one file, though they are read in different places: parallel in
    // edited(), skip in editExtras().
    write(before.queue.parallel != after.queue.parallel || before.queue.skip != after.queue.skip,
          QueueSettingsName(),
          [&](const QString &p) { return WriteQueueSettings(p, after.queue); });
    write(before.audio.mode != after.audio.mode ||
              before.audio.targetLufs != after.audio.targetLufs ||
              before.audio.ceilingDbtp != after.audio.ceilingDbtp ||
              before.audio.tags != after.audio.tags,
          AudioSettingsName(),
          [&](const QString &p) { return WriteAudioSettings(p, after.audio); });
    write(before.ytdlp.cookiesFile != after.ytdlp.cookiesFile ||
              before.ytdlp.browser != after.ytdlp.browser ||
              before.ytdlp.keepCurrent != after.ytdlp.keepCurrent,
          YtdlpConfigName(), [&](const QString &p) { return WriteYtdlpConfig(p, after.ytdlp); });
    // caFile is not compared, since edited() hands it back unchanged.
    write(before.proxy.mode != after.proxy.mode || before.proxy.url != after.proxy.url,
          ProxySettingsName(),
          [&](const QString &p) { return WriteProxySettings(p, after.proxy); });
    write(before.language.language != after.language.language, LanguageSettingsName(),
          [&](const QString &p) { return WriteLanguageSettings(p, after.language); });
    // Set on success too, then to an empty string, so an old text does not remain.
    if (failed)
        *failed = bad.join(QStringLiteral(", "));
    return bad.isEmpty();
}

// The download folder and the extras' defaults: blocks of their own.

void SettingsDialog::addFolderRow(QFormLayout *form) {
    folder_ = Named(new QLineEdit, "downloadFolderField", tr("Download folder"));
    folder_->setPlaceholderText(tr("the desktop's download folder"));
    folder_->setText(model_.window.folder);
    auto *browse = Named(new QPushButton(tr("Browse...")), "downloadFolderBrowse",
                         tr("Choose the download folder"));
    // Push buttons in a dialog are candidates for the Enter key by default. Without this, Enter
    // could open the folder chooser instead of saving.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, tr("Download folder"), ResolvedFolder(folder_->text().trimmed()));
        // A cancelled chooser returns an empty string, which must not wipe what was typed.
        if (!chosen.isEmpty())
            folder_->setText(chosen);
        folder_->setFocus();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(folder_, 1);
    row->addWidget(browse);
    auto *caption = new QLabel(tr("Download &folder:"));
    // The row is a layout, so addRow() has no single field to tie the caption to. Without the
    // buddy, the caption's access key would not reach the folder field.
    caption->setBuddy(folder_);
    form->addRow(caption, row);
}

// The access keys of these rows are letters no other row takes in any of
// the window's languages; Browse... and the captions' box are reached by Tab.
void SettingsDialog::addExtrasRows(QFormLayout *form) {
    const ExtrasChoice &extras = model_.extras;
    languages_ = Named(new QLineEdit, "subtitleLanguagesField", tr("Subtitle languages"));
    languages_->setPlaceholderText(tr("none; en, de; or all"));
    languages_->setAccessibleDescription(
        tr("Language codes separated by commas, or all; empty for no subtitles"));
    // Joined in the form that is typed: en and de show as "en, de", which editExtras() parses
    // again.
    languages_->setText(extras.subtitles.join(QStringLiteral(", ")));
    form->addRow(tr("Subtitle l&anguages:"), languages_);
    automatic_ = Named(new QCheckBox(tr("Automatic captions where a language has no subtitles")),
                       "automaticCaptionsField", tr("Automatic captions"));
    automatic_->setChecked(extras.automaticCaptions);
    form->addRow(QString(), automatic_);
    beside_ = Named(new QCheckBox(tr("Subtitles as e&xtra files beside the result, not embedded")),
                    "subtitlesBesideField", tr("Subtitles beside the file"));
    beside_->setChecked(extras.subtitlesBeside);
    form->addRow(QString(), beside_);
    chapters_ =
        Named(new QCheckBox(tr("E&mbed chapters")), "embedChaptersField", tr("Embed chapters"));
    chapters_->setChecked(extras.chapters);
    form->addRow(QString(), chapters_);
    split_ = Named(new QCheckBox(tr("One file per chapter (&split)")), "splitChaptersField",
                   tr("One file per chapter"));
    split_->setChecked(extras.splitChapters);
    form->addRow(QString(), split_);
    addSponsorRows(form);

    skip_ = Named(new QComboBox, "skipDownloadedField", tr("Skip what is already downloaded"));
    for (const auto &[text, skip] :
         {std::pair{tr("The videos of a page of several"), SkipDownloaded::ListedVideos},
          {tr("Every download"), SkipDownloaded::Always},
          {tr("Never"), SkipDownloaded::Never}}) {
        // The enum's number travels with the item, so the order here need not follow the enum. The
        // item just added is the last one, hence count() - 1. If none matches, the first stays
        // selected.
        skip_->addItem(text, int(skip));
        if (skip == model_.queue.skip)
            skip_->setCurrentIndex(skip_->count() - 1);
    }
    skip_->setAccessibleDescription(
        tr("A video whose file the history knows is not downloaded again"));
    form->addRow(tr("Skip what is alread&y downloaded:"), skip_);
}

// Changes m only when the folder was edited and can be used; otherwise m keeps the folder it came
// with.
void SettingsDialog::editFolder(SettingsModel &m, QString *problem) const {
    const QString folder = folder_->text().trimmed();
    // An untouched folder is not checked, so a stored one that has become unusable does not keep
    // the other settings from being saved.
    if (folder == model_.window.folder)
        return;
    if (!folder.isEmpty()) {
        if (const QString why = FolderProblem(ResolvedFolder(folder)); !why.isEmpty()) {
            if (problem && problem->isEmpty())
                *problem = tr("Download folder: ") + why;
            return;
        }
    }
    // Stored in resolved form, the same one that was checked. An empty field stays empty and is
    // not resolved, which leaves the choice to the desktop's download folder.
    m.window.folder = folder.isEmpty() ? folder : ResolvedFolder(folder);
}

// Unlike the folder, the languages are parsed even when untouched. If they are refused, the old
// list stays in m and the remaining fields are still read.
void SettingsDialog::editExtras(SettingsModel &m, QString *problem) const {
    const QString languages = languages_->text().trimmed();
    if (languages.isEmpty())
        m.extras.subtitles.clear();
    else if (const std::optional<QStringList> codes = ParseSubtitleLanguages(languages))
        m.extras.subtitles = *codes;
    else if (problem && problem->isEmpty())
        *problem = tr("Write the subtitle languages as codes separated by commas (en, de), "
                      "or all.");
    m.extras.automaticCaptions = automatic_->isChecked();
    m.extras.subtitlesBeside = beside_->isChecked();
    m.extras.chapters = chapters_->isChecked();
    m.extras.splitChapters = split_->isChecked();
    editSponsor(m, problem);
    // Read here because its field stands among the extras' rows, though it belongs to the queue
    // section and Save() writes it with that.
    m.queue.skip = SkipDownloaded(skip_->currentData().toInt());
}

// The sponsor segments' defaults: the categories and the address count even
// while the mode is off, as a download's options start from them and every
// download asks that address.
void SettingsDialog::addSponsorRows(QFormLayout *form) {
    const SponsorChoice &sponsor = model_.extras.sponsor;
    sponsor_ = Named(new QComboBox, "sponsorSegmentsField", tr("Sponsor segments"));
    sponsor_->addItems(DownloadOptions::SponsorModeTexts());
    // Index and enum number are the same thing here, and editSponsor() casts back, so
    // SponsorModeTexts() must list the texts in the order of SponsorChoice::Mode.
    sponsor_->setCurrentIndex(int(sponsor.mode));
    sponsor_->setAccessibleDescription(
        tr("Parts of a YouTube video that SponsorBlock's viewers marked; off unless chosen"));
    form->addRow(tr("Sp&onsor segments:"), sponsor_);
    sponsorCategories_ =
        Named(new QLineEdit, "sponsorCategoriesField", tr("Sponsor segment categories"));
    sponsorCategories_->setAccessibleDescription(
        tr("Categories separated by commas, of %1; or all")
            .arg(KnownSponsorCategories().join(QStringLiteral(", "))));
    sponsorCategories_->setText(sponsor.categories.join(QStringLiteral(", ")));
    form->addRow(tr("Segment catego&ries:"), sponsorCategories_);
    sponsorApi_ = Named(new QLineEdit, "sponsorApiField", tr("Segment list address"));
    sponsorApi_->setPlaceholderText(SponsorChoice::DefaultSponsorApi());
    sponsorApi_->setAccessibleDescription(
        tr("The http or https address of SponsorBlock's segment list or a mirror of it"));
    sponsorApi_->setText(sponsor.api);
    form->addRow(tr("Segment l&ist address:"), sponsorApi_);
}

// Both text fields are checked whatever the mode, so a mistyped category keeps the dialog open
// even with the segments off.
void SettingsDialog::editSponsor(SettingsModel &m, QString *problem) const {
    // Keeps the first message: a bad address is not reported over bad categories, nor either of
    // them over a folder or language problem found earlier.
    const auto refuse = [problem](const QString &why) {
        if (problem && problem->isEmpty())
            *problem = why;
    };
    m.extras.sponsor.mode = SponsorChoice::Mode(sponsor_->currentIndex());
    const QString categories = sponsorCategories_->text();
    if (const std::optional<QStringList> known = ParseSponsorCategories(categories))
        m.extras.sponsor.categories = *known;
    else
        refuse(tr("Segment categories: %1")
                   .arg(DownloadOptions::SponsorCategoriesProblem(categories)));
    // Empty is the public list's own address, as the placeholder shows.
    const QString api = sponsorApi_->text().trimmed();
    // The default address itself is stored, not an empty string, so the field shows it as text
    // when the dialog is next opened.
    if (api.isEmpty())
        m.extras.sponsor.api = SponsorChoice::DefaultSponsorApi();
    else if (IsSponsorApiAddress(api))
        m.extras.sponsor.api = api;
    else
        refuse(tr("Segment list address: write an http or https address with a host, and "
                  "no user name, password, query or fragment."));
}
