/*
 * Builds the main window's widget tree in code, gives it one style sheet and fills in the
 * translated texts. setupUi creates the widgets at fixed positions, puts the three pages into a
 * stacked widget and ends by calling retranslateUi, which writes texts and fonts into widgets that
 * already exist and can therefore run again later. The helpers before them wrap text in rich-text
 * markup, create sidebar buttons and column headings, and choose the fonts for labels with emoji.
 * Object names tie the parts together, because the style sheet finds many widgets by the names set
 * in setupUi.
 */
#include "app/mainwindowform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Selectors with # match the object names set in setupUi, so renaming a widget there drops its
// rule without any error. A rule with a name outranks one for the widget class: btnClearAll turns
// pale red although it is a QPushButton, and editSavePath loses the 2px border that the QLineEdit
// rule gives.
const char kWindowStyle[] = R"(
QMainWindow, QWidget#centralwidget { background: #ffffff; }
QWidget#topBar { background: #ffffff; }
QWidget#leftPanel {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8eeff, stop:1 #dfe5fb);
    border-right: 1px solid #c5d1f5;
}
QWidget#homepage, QWidget#downloadingpage, QWidget#downloadedpage {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #f8fafc, stop:1 #eff6ff);
}
QWidget#contentContainer { background: transparent; }
QLineEdit, QTextEdit {
    background: #ffffff;
    border: 2px solid #e5e7eb;
    border-radius: 12px;
    font-size: 14px;
    color: #1f2937;
    selection-background-color: #4f46e5;
}
QLineEdit:focus, QTextEdit:focus { border-color: #4f46e5; }
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #4f46e5, stop:1 #6366f1);
    color: #ffffff;
    font-size: 15px;
    font-weight: 600;
    border: none;
    border-radius: 12px;
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #4338ca, stop:1 #4f46e5);
}
QPushButton:pressed { background: #3730a3; }
QPushButton#btnClearAll { background: #fef2f2; color: #dc2626; }
QPushButton#btnClearAll:hover { background: #fee2e2; }
QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }
QScrollBar::handle:vertical { background: #cbd5e1; border-radius: 4px; min-height: 30px; }
QScrollBar::handle:vertical:hover { background: #94a3b8; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QLabel#labelTitle { color: #111827; font-size: 32px; font-weight: bold; }
QLabel#label_2 { color: #6b7280; font-size: 16px; }
QWidget#header_bg { background: #f9fafb; border: 1px solid #e5e7eb; border-radius: 8px; }
QLabel#headerTitleLabel, QLabel#headerArtistLabel, QLabel#headerAlbumLabel,
QLabel#headerDurationLabel { color: #6b7280; font-size: 13px; font-weight: 600; border: none; }
QCheckBox::indicator { width: 13px; height: 13px; border: 1px solid #d1d5db; border-radius: 4px;
    background: #ffffff; }
QCheckBox::indicator:checked { background: #4f46e5; border-color: #4f46e5; }
QScrollArea#scrollArea { background: #ffffff; border: 1px solid #e5e7eb; border-radius: 12px; }
QScrollArea#scrollArea > QWidget#qt_scrollarea_viewport, QWidget#downloadListContents {
    background: transparent; }
QLabel#sidebarAppName { color: #1f2937; font-size: 18px; font-weight: bold; }
QWidget#pathContainer { background: #ffffff; border: 1px solid #e5e7eb; border-radius: 12px; }
QLineEdit#editSavePath { border: none; font-size: 11px; background: transparent; }
)";

// The body goes in as markup, unchanged, so callers must escape any plain text before passing it.
QString richText(const QString &body)
{
    return QStringLiteral("<html><head/><body>%1</body></html>").arg(body);
}

// Takes plain text and escapes it, so a translation such as "A & B" becomes "A &amp; B" and cannot
// break the markup. The size and weight in the span win over those that the style sheet gives the
// heading labels.
QString headerText(const QString &text)
{
    return richText(
        QStringLiteral("<p><span style=\" font-size:9pt; font-weight:400;\">%1</span></p>")
            .arg(text.toHtmlEscaped()));
}

// The fixed x of 10 and width of 200 leave 10 pixels on each side of the 220 wide panel, so
// callers choose the vertical place alone. The button is checkable so that it can stay marked
// while its page is shown.
QToolButton *navigationButton(const char *name, QWidget *parent, int y, int height)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(10, y, 200, height);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The label's text font followed by the platform's colour emoji font. The sidebar's 🎵, 🔄
// and ✅ exist only in that font, which the text font's own fallback list reaches after a
// hundred fonts or more: every size and weight of the labels loaded all of them at the first
// paint. Named right after the text font, the emoji come from the same font, found at once.
// Empty where the text font cannot be told: the label then keeps the plain list.
QStringList emojiFontFamilies(const QFont &font, const QString &text)
{
#ifdef Q_OS_WIN
    const QString emojiFamily = QStringLiteral("Segoe UI Emoji");
#else
    const QString emojiFamily = QStringLiteral("Noto Color Emoji");
#endif
    // The text font is the one the label's letters and spaces get without the emoji: the
    // default family is an alias ("Sans Serif") that each script resolves on its own (a
    // Japanese label to a CJK font), and naming the alias would make the emoji font the first
    // choice.
    QString letters;
    // Leaves out pictographs and the variation selectors U+FE00 to U+FE0F, so "  🎵  Music" is
    // measured as four spaces and "Music". The text is walked as UCS-4 because 🎵 takes two QChar
    // units, and neither half alone has the category Symbol_Other.
    for (const char32_t code : text.toUcs4())
        if (QChar::category(code) != QChar::Symbol_Other && (code < 0xFE00 || code > 0xFE0F))
            letters.append(QChar::fromUcs4(code));
    // Glyph runs exist only after a line has been laid out, hence the begin, create and end calls,
    // although nothing is drawn.
    QTextLayout layout(letters, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // The font of the first character stands for the whole label. A text without any run gives an
    // empty list, which tells the caller to leave the font alone.
    const QList<QGlyphRun> first = layout.glyphRuns(0, 1);
    if (first.isEmpty())
        return {};
    // Without a font file behind it (no font for the script, or none at all) the run has no
    // family to name, and asking a placeholder font for one crashes.
    const QRawFont textFont = first.constFirst().rawFont();
    // TrueType and OpenType files carry a head table, so empty bytes here mean that no such file
    // stands behind the run.
    if (!textFont.isValid() || textFont.fontTable("head").isEmpty())
        return {};
    // The order matters: letters and spaces are taken from the first family, and the emoji font is
    // reached just for characters which that family lacks.
    return {textFont.familyName(), emojiFamily};
}

// Each heading shares the same y and height, so the columns of the header bar differ by x and
// width alone. The text is set later, in retranslateUi.
QLabel *headerLabel(const char *name, QWidget *parent, int x, int width)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, 10, width, 18);
    return label;
}

} // namespace

// Call it once, before any member is used, since the pointers are null until then. Widgets created
// with a parent belong to that parent. The pages and scroll contents are created without one and
// get their owner from addWidget or setWidget further down, so skipping such a call would leave a
// widget that is neither shown nor deleted.
void MainWindowForm::setupUi(QMainWindow *window)
{
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    // The positions below are worked out for this width: the 220 pixel side panel plus the 780
    // pixel page area make 1000.
    window->resize(1000, 680);
    window->setStyleSheet(QLatin1String(kWindowStyle));

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));

    topBar = new QWidget(centralwidget);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setGeometry(0, 0, 1000, 65);

    bg_left = new QWidget(centralwidget);
    bg_left->setObjectName(QStringLiteral("bg_left"));
    bg_left->setGeometry(0, 0, 220, 65);
    logo_name = new QLabel(bg_left);
    logo_name->setObjectName(QStringLiteral("logo_name"));
    logo_name->setGeometry(58, 18, 140, 35);

    // Siblings stack in the order they are created, so this panel starts above bg_left, which
    // occupies the same top left corner.
    leftPanel = new QWidget(centralwidget);
    leftPanel->setObjectName(QStringLiteral("leftPanel"));
    // Starting at -1 with a height of 681, the panel ends at 680, the window's initial bottom
    // edge.
    leftPanel->setGeometry(0, -1, 220, 681);
    // Without this attribute a plain QWidget paints just the background of its style rule. With it
    // the style draws the border as well, here the line on the right edge.
    leftPanel->setAttribute(Qt::WA_StyledBackground);
    logoContainer = new QWidget(leftPanel);
    logoContainer->setObjectName(QStringLiteral("logoContainer"));
    logoContainer->setGeometry(0, 15, 220, 60);
    sidebarAppName = new QLabel(logoContainer);
    sidebarAppName->setObjectName(QStringLiteral("sidebarAppName"));
    sidebarAppName->setGeometry(50, 10, 135, 40);
    sidebarAppName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The first three buttons stand 65 pixels apart, which leaves a gap of 7: 90 + 58 = 148, and
    // the next one starts at 155. Settings is set apart near the bottom.
    btnDownload = navigationButton("btnDownload", leftPanel, 90, 58);
    // Agrees with the page index 0 chosen at the end of setupUi, so the marked button and the
    // visible page match from the start.
    btnDownload->setChecked(true);
    btnDownloading = navigationButton("btnDownloading", leftPanel, 155, 58);
    btnDownloaded = navigationButton("btnDownloaded", leftPanel, 220, 58);
    btnSettings = navigationButton("btnSettings", leftPanel, 500, 53);

    // The page area starts where the side panel and the top bar end. Page indexes follow the
    // addWidget calls below: 0 is Music, 1 Converting and 2 Converted, so moving a page block
    // changes its index.
    stackedWidget = new QStackedWidget(centralwidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setGeometry(220, 65, 780, 650);

    // Music page
    homepage = new QWidget();
    homepage->setObjectName(QStringLiteral("homepage"));
    homepage->setAttribute(Qt::WA_StyledBackground);
    contentContainer = new QWidget(homepage);
    contentContainer->setObjectName(QStringLiteral("contentContainer"));
    contentContainer->setGeometry(72, 60, 650, 620);
    labelTitle = new QLabel(contentContainer);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    labelTitle->setGeometry(-12, 0, 700, 45);
    labelTitle->setAlignment(Qt::AlignCenter);
    label_2 = new QLabel(contentContainer);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(0, 50, 651, 30);
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setWordWrap(true);
    editLinkInput = new QTextEdit(contentContainer);
    editLinkInput->setObjectName(QStringLiteral("editLinkInput"));
    editLinkInput->setGeometry(0, 100, 650, 180);
    // Pasted links arrive as plain text, without the formatting of the page they were copied from.
    editLinkInput->setAcceptRichText(false);
    pathContainer = new QWidget(contentContainer);
    pathContainer->setObjectName(QStringLiteral("pathContainer"));
    pathContainer->setGeometry(0, 300, 650, 55);
    pathContainer->setAttribute(Qt::WA_StyledBackground);
    editSavePath = new QLineEdit(pathContainer);
    editSavePath->setObjectName(QStringLiteral("editSavePath"));
    editSavePath->setGeometry(10, 10, 580, 35);
    // The user cannot type a folder here; setText from code still works.
    editSavePath->setReadOnly(true);
    btnBrowsePath = new QPushButton(pathContainer);
    btnBrowsePath->setObjectName(QStringLiteral("btnBrowsePath"));
    btnBrowsePath->setGeometry(510, 10, 120, 38);
    btnStartDownload = new QPushButton(contentContainer);
    btnStartDownload->setObjectName(QStringLiteral("btnStartDownload"));
    btnStartDownload->setGeometry(0, 375, 200, 55);
    // The stacked widget becomes the page's parent and sizes it from now on, which is why homepage
    // was given no geometry.
    stackedWidget->addWidget(homepage);

    // Converting page
    downloadingpage = new QWidget();
    downloadingpage->setObjectName(QStringLiteral("downloadingpage"));
    downloadingpage->setAttribute(Qt::WA_StyledBackground);
    scrollTrackList = new QScrollArea(downloadingpage);
    scrollTrackList->setObjectName(QStringLiteral("scrollTrackList"));
    scrollTrackList->setGeometry(19, 20, 751, 551);
    // The scroll area now fits the contents widget to its viewport, so the geometry given to the
    // contents below is no more than a starting size.
    scrollTrackList->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 751, 551);
    verticalLayout = new QVBoxLayout(scrollAreaWidgetContents);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(12);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widgetTrackList = new QWidget(scrollAreaWidgetContents);
    widgetTrackList->setObjectName(QStringLiteral("widgetTrackList"));
    verticalLayout->addWidget(widgetTrackList);
    // The layout is already installed at this point; Qt expects that before setWidget, which also
    // makes the scroll area the owner of the contents.
    scrollTrackList->setWidget(scrollAreaWidgetContents);
    stackedWidget->addWidget(downloadingpage);

    // Converted page
    downloadedpage = new QWidget();
    downloadedpage->setObjectName(QStringLiteral("downloadedpage"));
    downloadedpage->setAttribute(Qt::WA_StyledBackground);
    header_bg = new QWidget(downloadedpage);
    header_bg->setObjectName(QStringLiteral("header_bg"));
    header_bg->setGeometry(19, 10, 751, 41);
    header_bg->setAttribute(Qt::WA_StyledBackground);
    checkBoxSelectAll = new QCheckBox(header_bg);
    checkBoxSelectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    // Room for the indicator alone: 13 pixels plus a 1 pixel border on each side make 15.
    // retranslateUi gives the box an empty text to match.
    checkBoxSelectAll->setGeometry(20, 10, 16, 16);
    headerTitleLabel = headerLabel("headerTitleLabel", header_bg, 60, 200);
    headerArtistLabel = headerLabel("headerArtistLabel", header_bg, 240, 150);
    headerAlbumLabel = headerLabel("headerAlbumLabel", header_bg, 410, 150);
    headerDurationLabel = headerLabel("headerDurationLabel", header_bg, 560, 100);
    scrollArea = new QScrollArea(downloadedpage);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setGeometry(19, 60, 751, 491);
    scrollArea->setWidgetResizable(true);
    downloadListContents = new QWidget();
    downloadListContents->setObjectName(QStringLiteral("downloadListContents"));
    // The scroll area's 751 by 491 less the 1 pixel border on each side.
    downloadListContents->setGeometry(0, 0, 749, 489);
    verticalLayout_2 = new QVBoxLayout(downloadListContents);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    scrollArea->setWidget(downloadListContents);
    btnClearAll = new QPushButton(downloadedpage);
    btnClearAll->setObjectName(QStringLiteral("btnClearAll"));
    btnClearAll->setGeometry(30, 560, 110, 35);
    stackedWidget->addWidget(downloadedpage);

    // The window takes ownership of the whole tree here and keeps centralwidget fitted to its own
    // size.
    window->setCentralWidget(centralwidget);
    // Has to follow the creation of every widget, because retranslateUi uses the pointers without
    // checking them.
    retranslateUi(window);
    stackedWidget->setCurrentIndex(0);
}

// Needs a finished setupUi. Each text is looked up under the context "MainWindow", which has to
// stay the same as the context in the translation files or the lookup falls back to the English
// source text. Everything is set anew on each call, so repeated calls leave nothing of the earlier
// language behind.
void MainWindowForm::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(
        QCoreApplication::translate("MainWindow", "Quillon - Apple Music Converter"));
    // This name does not pass through translate, so it reads the same in each language. One string
    // serves both logo labels.
    const QString productName =
        richText(QStringLiteral("<p><span style=\" font-size:20pt; color:#1f2937;\">Sono</span>"
                                "<span style=\" font-size:20pt; color:#f59e0b;\">rift</span></p>"));
    logo_name->setText(productName);
    sidebarAppName->setText(productName);
    btnDownload->setText(QCoreApplication::translate("MainWindow", "  🎵  Music"));
    btnDownloading->setText(QCoreApplication::translate("MainWindow", "  🔄  Converting"));
    btnDownloaded->setText(QCoreApplication::translate("MainWindow", "  ✅  Converted"));
    btnSettings->setText(QCoreApplication::translate("MainWindow", "  ⚙️  Settings"));
    // Only the families are set, so the style sheets' sizes and weights still apply. Settings
    // keeps the plain list: its ⚙ is a text-style glyph of the common text fonts, found early,
    // which the emoji font would draw in colour.
    for (QToolButton *button : {btnDownload, btnDownloading, btnDownloaded}) {
        button->setFont(QFont()); // back to the inherited font when the texts change
        // Works on the text set just above and on the font left by the reset. Without that reset a
        // second run would start from the families picked for the previous language, and a change
        // of script could keep the wrong text font.
        const QStringList families = emojiFontFamilies(button->font(), button->text());
        if (!families.isEmpty()) {
            QFont font;
            font.setFamilies(families);
            button->setFont(font);
        }
    }
    labelTitle->setText(
        richText(QStringLiteral("<p><span style=\" font-size:18pt;\">%1</span></p>")
                     .arg(QCoreApplication::translate("MainWindow", "Apple Music Converter")
                              .toHtmlEscaped())));
    // The source text contains an ampersand, so it has to be escaped before it is placed in the
    // markup.
    label_2->setText(
        richText(QStringLiteral("<p><span style=\" font-size:9pt;\">%1</span></p>")
                     .arg(QCoreApplication::translate(
                              "MainWindow",
                              "Seamlessly Download & Convert Apple Music: Songs, Albums, Playlists "
                              "to MP3 and More!")
                              .toHtmlEscaped())));
    btnBrowsePath->setText(QCoreApplication::translate("MainWindow", "Browse"));
    btnStartDownload->setText(QCoreApplication::translate("MainWindow", "Start Download"));
    checkBoxSelectAll->setText(QString());
    // The plain translation is passed on, since headerText does the escaping; escaping here too
    // would show the entities to the user.
    headerTitleLabel->setText(headerText(QCoreApplication::translate("MainWindow", "Title")));
    headerArtistLabel->setText(headerText(QCoreApplication::translate("MainWindow", "Artist")));
    headerAlbumLabel->setText(headerText(QCoreApplication::translate("MainWindow", "Album")));
    headerDurationLabel->setText(headerText(QCoreApplication::translate("MainWindow", "Duration")));
    btnClearAll->setText(QCoreApplication::translate("MainWindow", "Clear All"));
}
