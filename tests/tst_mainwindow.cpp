/*
 * Drives a real MainWindow and checks its start state, navigation, layout, window shape, dialogs,
 * token fetch and update check. init() shows a new window before each row and cleanup() deletes
 * it, so tests do not see each other's changes. Tests that need a local server drop that window
 * first and build another after the environment variables are set. For the update check,
 * recordStartLog() and eventFilter() write to one list, startLog, so the order of log lines and
 * first paint can be read from positions in it.
 */
#include "app/customtitlebar.h"
#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "app/nofocusrectstyle.h"
#include "catalog/applemusicparser.h"
#include "pipeline/toolpaths.h"
#include "resources/resourcepaths.h"
#include "tests/support/modalanswerer.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"
#include "updater/ytdlpupdater.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QTest>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

// The log while a window starts, with a mark where its first frame was painted.
QMutex startLogMutex;
// Guarded by startLogMutex, since Qt calls a message handler on whichever thread logs.
QStringList startLog;
// eventFilter() puts this entry among the log lines, so its index tells what was logged before the
// first paint and what after.
const QString kFirstFrame = QStringLiteral("<first frame painted>");

// While this handler is installed, lines go to the list alone and are not passed on to the handler
// it replaced.
void recordStartLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&startLogMutex);
    startLog << message;
}

// Returns a copy made under the lock, so callers can search it while other threads go on logging.
QStringList startLogLines()
{
    QMutexLocker locker(&startLogMutex);
    return startLog;
}

// Which font draws each glyph of a text, and where.
QStringList glyphPlacement(const QString &text, const QFont &font)
{
    // A layout yields glyph runs only once a line has been created between beginLayout() and
    // endLayout(). No width is set, so the text is not wrapped.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // A run without a font file (no fonts where the test runs) has no family to ask for.
        const QRawFont raw = run.rawFont();
        const QString family = raw.isValid() && !raw.fontTable("head").isEmpty()
                                   ? raw.familyName()
                                   : QStringLiteral("<no font file>");
        // Each glyph becomes one string of x position, family and glyph index. The position takes
        // eight characters with two decimals, so 12.5 is written as three spaces and 12.50, and
        // differences that vanish in this rounding do not count.
        for (qsizetype i = 0; i < indexes.size(); ++i)
            glyphs << QStringLiteral("%1 %2 %3")
                          .arg(positions.at(i).x(), 8, 'f', 2)
                          .arg(family)
                          .arg(indexes.at(i));
    }
    // Two fonts may split the same text into runs in a different order; sorting makes the
    // comparison depend on the glyphs and not on that order.
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startState();
    void cannotShrinkBelowMinimum();
    void navigation_data();
    void navigation();
    void settingsLeavesTheShownPageHighlighted_data();
    void settingsLeavesTheShownPageHighlighted();
    void borderAndRoundedCornersShow();
    void windowSystemStateReachesTheTitleBar();
    void longSavePathEndsBeforeBrowse();
    void emptyStateIsCentredOnThePage();
    void resizeRelaysTheAreas();
    void aboutBoxShowsLogo_data();
    void aboutBoxShowsLogo();
    void focusRectangleIsNeverDrawn();
    void fetchesTokenAtStartAndHandsItToTheCatalogue();
    void updateCheckStartsOnceAfterTheFirstFrame();
    void updateCheckRunsOnceWithoutAFrame_data();
    void updateCheckRunsOnceWithoutAFrame();
    void sidebarLooksAsWithThePlainFont_data();
    void sidebarLooksAsWithThePlainFont();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window of its own whose update check probes the yt-dlp stand-in and asks the server.
    void startWindowWithUpdateService(TestHttpServer &server);

    // Owned by the test. It is null after a test has deleted the window itself, and cleanup() may
    // then delete it again without effect.
    MainWindow *m_window = nullptr;
    // Set by the first paint of a window that has the filter installed. The window from init() has
    // none, so its paints do not count.
    bool m_painted = false;
};

void MainWindowTest::init()
{
    m_painted = false;
    m_window = new MainWindow;
    m_window->show();
    // Waits for the window system to put the window on screen, so tests can click, grab and
    // measure at once.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void MainWindowTest::cleanup()
{
    // Repeated here for tests that end early: a failed check returns before the test's own reset,
    // and lines would go on into startLog.
    qInstallMessageHandler(nullptr);
    delete m_window;
    m_window = nullptr;
    QFile::remove(ToolPaths::perUserToolPath());
    qunsetenv("SONORIFT_UPDATE_CHECK_URL");
}

bool MainWindowTest::eventFilter(QObject *watched, QEvent *event)
{
    // Paint events of child widgets are not counted, only the window's own. The filter sees the
    // event before the window handles it, so the mark comes ahead of anything logged while
    // painting.
    if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QMutexLocker locker(&startLogMutex);
        startLog << kFirstFrame;
    }
    // The base class returns false, so the window still gets the paint event and draws as usual.
    return QObject::eventFilter(watched, event);
}

void MainWindowTest::startState()
{
    MainWindowForm *ui = m_window->form();
    QCOMPARE(ui->stackedWidget->currentWidget(), ui->homepage);
    QVERIFY(ui->btnDownload->isChecked());
    QVERIFY(!ui->btnDownloading->isChecked());
    QCOMPARE(ui->editSavePath->text(),
             QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
#ifdef Q_OS_WIN
    // Known folders belong to the (private) profile; HOME does not move them.
    QVERIFY(ui->editSavePath->text().startsWith(QDir::homePath() + QLatin1Char('/')));
#else
    QVERIFY(ui->editSavePath->text().startsWith(QString::fromUtf8(TestEnvironment::home())));
#endif
    QVERIFY(ui->editSavePath->isReadOnly());
    QCOMPARE(m_window->size(), QSize(1000, 680));
    QCOMPARE(ui->editLinkInput->lineWrapMode(), QTextEdit::NoWrap);
    QVERIFY(ui->editLinkInput->placeholderText().startsWith(
        QStringLiteral("Paste Apple music link(s) here...\n")));
    // The path is also the failure text, so a failing run tells which of the four kinds of link is
    // absent from the placeholder.
    for (const char *path : {"/song/", "/playlist/", "/album/", "/artist/"})
        QVERIFY2(ui->editLinkInput->placeholderText().contains(QLatin1String(path)), path);
    QVERIFY(!m_window->windowIcon().isNull());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Quillon - Apple Music Converter"));
}

void MainWindowTest::cannotShrinkBelowMinimum()
{
    QCOMPARE(m_window->minimumSize(), QSize(1000, 680));
    // Both sides are below the minimum of 1000 by 680, so the request has to be clamped in width
    // and in height.
    m_window->resize(800, 500);
    QCOMPARE(m_window->size(), QSize(1000, 680));
}

void MainWindowTest::navigation_data()
{
    // These strings are object names: the button is looked up by its name, and the shown page's
    // name is compared with the second column.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");
    QTest::newRow("Converting") << "btnDownloading"
                                << "downloadingpage";
    QTest::newRow("Converted") << "btnDownloaded"
                               << "downloadedpage";
    QTest::newRow("Music") << "btnDownload"
                           << "homepage";
}

void MainWindowTest::navigation()
{
    QFETCH(QString, button);
    QFETCH(QString, page);
    MainWindowForm *ui = m_window->form();
    // Start from another page so that every row really switches.
    QTest::mouseClick(button == QLatin1String("btnDownload") ? ui->btnDownloaded : ui->btnDownload,
                      Qt::LeftButton);

    auto *clicked = m_window->findChild<QToolButton *>(button);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(ui->stackedWidget->currentWidget()->objectName(), page);
    const QList<QToolButton *> navigation = {ui->btnDownload, ui->btnDownloading, ui->btnDownloaded,
                                             ui->btnSettings};
    // The Settings button is part of the list, so the check also fails if it stays highlighted, or
    // if two buttons are checked at once.
    for (QToolButton *b : navigation)
        QCOMPARE(b->isChecked(), b == clicked);
}

void MainWindowTest::settingsLeavesTheShownPageHighlighted_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accept");
    QTest::newRow("Music, OK") << "btnDownload" << true;
    QTest::newRow("Converting, Cancel") << "btnDownloading" << false;
    QTest::newRow("Converted, OK") << "btnDownloaded" << true;
}

void MainWindowTest::settingsLeavesTheShownPageHighlighted()
{
    QFETCH(QString, button);
    QFETCH(bool, accept);
    MainWindowForm *ui = m_window->form();
    auto *pageButton = m_window->findChild<QToolButton *>(button);
    QVERIFY(pageButton);
    QTest::mouseClick(pageButton, Qt::LeftButton);
    // Remembered before the dialog opens, to show afterwards that Settings did not switch the
    // page.
    QWidget *page = ui->stackedWidget->currentWidget();

    // The answer is registered before the click, because the settings dialog opens during it and
    // has to be closed for the test to go on.
    ModalAnswerer answerer;
    if (accept)
        answerer.acceptDialog();
    else
        answerer.rejectDialog();
    QTest::mouseClick(ui->btnSettings, Qt::LeftButton);
    QVERIFY(answerer.allAnswered());
    QCOMPARE(answerer.seen().size(), 1);

    QCOMPARE(ui->stackedWidget->currentWidget(), page);
    for (QToolButton *b : {ui->btnDownload, ui->btnDownloading, ui->btnDownloaded, ui->btnSettings})
        QVERIFY2(b->isChecked() == (b == pageButton), qPrintable(b->objectName()));
}

void MainWindowTest::borderAndRoundedCornersShow()
{
    // Grabbed as the window shows itself, pages and all.
    const QImage image = m_window->grab().toImage();
    const int w = image.width();
    const int h = image.height();
    // Also makes sure that one image pixel is one widget unit. At a scale factor of 2 the image
    // would be 2000 by 1360, and the points below would lie in the wrong places.
    QCOMPARE(QSize(w, h), QSize(1000, 680));
    const QColor border(0xd1, 0xd5, 0xdb);
    // Three points each on the left, right and bottom edges, with none on the top. The lowest side
    // points are at h - 12, which is 668, just above the stretch where the corner curves.
    const QList<QPoint> edge = {{0, 20},      {0, 300},       {0, h - 12},
                                {w - 1, 20},  {w - 1, 300},   {w - 1, h - 12},
                                {100, h - 1}, {w / 2, h - 1}, {w - 100, h - 1}};
    for (const QPoint &p : edge)
        QVERIFY2(
            image.pixelColor(p) == border,
            qPrintable(
                QStringLiteral("%1,%2: %3").arg(p.x()).arg(p.y()).arg(image.pixelColor(p).name())));
    // Just inside the edge the pages show, not the border.
    QVERIFY(image.pixelColor(1, 300) != border);
    QVERIFY(image.pixelColor(w / 2, h - 2) != border);

#ifdef Q_OS_WIN
    // The system rounds the corners; a window shape would switch that off.
    QVERIFY(m_window->mask().isEmpty());
#else
    // The mask is the region of the window that remains visible; an empty one means that nothing
    // is cut off.
    const QRegion shape = m_window->mask();
    QVERIFY(!shape.isEmpty());
    // The top corners stay square. Near the bottom the side edge must still be whole at h - 11,
    // which is 669, and the bottom edge at x = 10, so the cut stays within ten pixels of the
    // corner.
    for (const QPoint &inside : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(w / 2, h - 1),
                                 QPoint(0, h - 11), QPoint(w - 1, h - 11), QPoint(10, h - 1)})
        QVERIFY2(shape.contains(inside),
                 qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
    // With h = 680, the points on the left are (0, 679), (1, 678) and (0, 676); those on the right
    // mirror the first two.
    for (const QPoint &cut : {QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(1, h - 2),
                              QPoint(w - 2, h - 2), QPoint(0, h - 4)})
        QVERIFY2(!shape.contains(cut),
                 qPrintable(QStringLiteral("%1,%2").arg(cut.x()).arg(cut.y())));
    // The arc is drawn where the shape cuts the corner.
    const QColor arc = image.pixelColor(3, h - 4);
    // The arc is blended with what lies next to it, so red and blue may each differ from the
    // border by up to 39.
    QVERIFY2(qAbs(arc.red() - border.red()) < 40 && qAbs(arc.blue() - border.blue()) < 40,
             qPrintable(arc.name()));
    // A maximised window has square corners; the shape follows the window's size.
    m_window->windowHandle()->showMaximized();
    // The window system applies the state in its own time, so state and mask are polled instead of
    // checked once.
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_VERIFY(m_window->mask().isEmpty());
    m_window->windowHandle()->showNormal();
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_VERIFY(!m_window->mask().isEmpty());
    m_window->resize(1200, 800);
    // A mask left over from the width of 1000 would not reach x = 1199. The first point shows that
    // the shape has grown, the second that the new corner at (1199, 799) is cut.
    QTRY_VERIFY(m_window->mask().contains(QPoint(1199, 700)) &&
                !m_window->mask().contains(QPoint(1199, 799)));
#endif
}

void MainWindowTest::windowSystemStateReachesTheTitleBar()
{
    auto *button = m_window->customTitleBar()->findChild<QPushButton *>("maximizeButton");
    QVERIFY(button);
    // QIcon cannot be compared for equality, so both icons are rendered at 12 by 12 and compared
    // pixel by pixel.
    const auto shows = [button](const char *icon) {
        return button->icon().pixmap(QSize(12, 12)).toImage() ==
               QIcon(ResourcePaths::titleBarIcon(QLatin1String(icon)))
                   .pixmap(QSize(12, 12))
                   .toImage();
    };
    QVERIFY(shows("maximize"));
    // The window system changes the state itself (a shortcut, snapping, its own menu).
    m_window->windowHandle()->showMaximized();
    QTRY_VERIFY(m_window->isMaximized());
    // Polled apart from the state above, since the button may be updated a little later than the
    // window.
    QTRY_VERIFY(shows("restore"));
    // The title bar's button then restores, and shows maximise again.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_VERIFY(shows("maximize"));
    // A second round, now restored by the window system and not by the button, so both ways back
    // must reset the icon.
    m_window->windowHandle()->showMaximized();
    QTRY_VERIFY(shows("restore"));
    m_window->windowHandle()->showNormal();
    QTRY_VERIFY(shows("maximize"));
}

void MainWindowTest::longSavePathEndsBeforeBrowse()
{
    MainWindowForm *ui = m_window->form();
    // 157 characters in all, meant to be much wider than the field, so that the field has to
    // scroll to show the end.
    const QString path = QStringLiteral("/home/user/Music/") + QString(120, QLatin1Char('x')) +
                         QStringLiteral("/the end of the path");
    ui->editSavePath->setText(path);
    // Moves the cursor to the end of the text without selecting anything; the cursor then marks
    // where the visible text ends.
    ui->editSavePath->end(false);
    ui->editSavePath->repaint(); // the field scrolls to the cursor as it paints
    // This rectangle is in the field's own coordinates. It is mapped to pathContainer next, so
    // that it can be compared with the position of the Browse button.
    const QRect cursor = ui->editSavePath->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int cursorX = ui->editSavePath->mapTo(ui->pathContainer, cursor.topLeft()).x();
    // The field covers x from 10 to 590 while Browse starts at 510, so the two overlap by 80. The
    // text therefore has to stop short of the field's own right edge, or its end would be hidden
    // under the button.
    QVERIFY2(cursorX < ui->btnBrowsePath->x(),
             qPrintable(QStringLiteral("text ends at %1, Browse starts at %2")
                            .arg(cursorX)
                            .arg(ui->btnBrowsePath->x())));
    // The field keeps its place and size.
    QCOMPARE(ui->editSavePath->geometry(), QRect(10, 10, 580, 35));
    QCOMPARE(ui->btnBrowsePath->geometry(), QRect(510, 10, 120, 38));
}

void MainWindowTest::emptyStateIsCentredOnThePage()
{
    MainWindowForm *ui = m_window->form();
    // isVisible() is true only when every ancestor is shown as well, so the page has to be the
    // current one first.
    QTest::mouseClick(ui->btnDownloading, Qt::LeftButton);
    QLabel *picture = m_window->emptyStatePicture();
    QLabel *text = m_window->emptyStateText();
    QVERIFY(picture->isVisible());
    QVERIFY(text->isVisible());
    QCOMPARE(picture->pixmap().size(), QSize(64, 64));
    QVERIFY(text->text().contains(QStringLiteral("Add some music URLs")));

    // Gives the page a known size. Horizontally the picture then sits at (780 - 64) / 2 = 358 and
    // the text at (780 - 300) / 2 = 240. The picture ends at 240 + 64 = 304, which leaves a gap of
    // 6 above the text.
    ui->stackedWidget->setGeometry(220, 40, 780, 640);
    QCOMPARE(ui->downloadingpage->size(), QSize(780, 640));
    QCOMPARE(picture->geometry(), QRect(358, 240, 64, 64));
    QCOMPARE(text->geometry(), QRect(240, 310, 300, 100));
}

void MainWindowTest::resizeRelaysTheAreas()
{
    MainWindowForm *ui = m_window->form();
    m_window->resize(1200, 800);
    QCOMPARE(m_window->size(), QSize(1200, 800));
    // The page areas share what is left below the title bar, so the expected heights are derived
    // from its height and do not assume a number.
    const int h = 800 - m_window->titleBarHeight();
    QCOMPARE(ui->leftPanel->geometry(), QRect(0, 0, 220, h));
    // The panel keeps its width of 220, which leaves 1200 - 220 = 980 here. The lists inside have
    // a margin of 19 on both sides: 980 - 38 = 942.
    QCOMPARE(ui->stackedWidget->geometry(), QRect(220, 0, 980, h));
    QCOMPARE(ui->scrollTrackList->geometry(), QRect(19, 20, 942, h - 40));
    QCOMPARE(ui->header_bg->geometry(), QRect(19, 10, 942, 41));
    // The area starts at 60 and is h - 120 high, so it ends at h - 60, exactly where the Clear All
    // button begins.
    QCOMPARE(ui->scrollArea->geometry(), QRect(19, 60, 942, h - 120));
    QCOMPARE(ui->btnClearAll->geometry(), QRect(30, h - 60, 110, 35));
    QCOMPARE(ui->contentContainer->geometry(), QRect(72, 60, 650, 620));
}

void MainWindowTest::aboutBoxShowsLogo_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("de") << "de";
    QTest::newRow("ja") << "ja";
}

void MainWindowTest::aboutBoxShowsLogo()
{
    QFETCH(QString, language);
    QTranslator translator;
    QVERIFY(LanguageChoice::install(translator, language));
    // A failed check returns early, so the removal is tied to leaving the function; otherwise the
    // steps after the failure would be the ones skipped.
    const auto removeTranslator =
        qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    // Looks the text up at the time of the call, so it gives the row's language only while
    // translator is installed. The source strings must match those used in the window's
    // "MainWindow" context.
    const auto text_ = [](const char *source) {
        return QCoreApplication::translate("MainWindow", source);
    };
    QString title;
    QString text;
    QSize iconSize;
    // The box is modal and holds up onAboutClicked() until it is closed. The timer is queued
    // beforehand and fires inside the box's own event loop, while these locals still exist and can
    // be written by reference.
    QTimer::singleShot(0, this, [&] {
        // Gives null if no modal widget is active or if it is not a message box.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        // Everything is copied before accept(), because the box may no longer exist once
        // onAboutClicked() has returned.
        iconSize = box->iconPixmap().size();
        box->accept();
    });
    m_window->onAboutClicked();
    QCOMPARE(title, text_("About Sonorift"));
    QVERIFY(text.contains(QStringLiteral("<h3>Quillon Sonorift - Apple Music Converter</h3>")));
    // The translated pattern is filled in after translation, so the word for "Version" is checked
    // in each language together with the number.
    QVERIFY2(text.contains(text_("Version %1").arg(QStringLiteral("4.7.2"))), qPrintable(text));
    for (const char *line : {"Convert your entire music collection with one click!",
                             "Easily convert any audio format, unlock high-quality sound."}) {
        QVERIFY2(text.contains(text_(line)), qPrintable(text));
        // Every language but English has the body in its own words.
        QCOMPARE(text.contains(QLatin1String(line)), language == QLatin1String("en"));
    }
    QCOMPARE(iconSize, QSize(64, 64));
}

void MainWindowTest::focusRectangleIsNeverDrawn()
{
    // The proxy owns its base style, so give it one of its own.
    auto style =
        std::make_unique<NoFocusRectStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Shares its pixels with image until a painter starts on image, which then gets a copy of its
    // own, so blank stays white.
    const QImage blank = image;

    QStyleOptionFocusRect option;
    // Two pixels in from each side, which gives 36 by 16, so a drawn rectangle would lie fully
    // within the image.
    option.rect = image.rect().adjusted(2, 2, -2, -2);
    option.palette.setColor(QPalette::Window, Qt::white);
    {
        // The inner block ends the painter before the image is compared and before a second
        // painter is opened on it.
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
    }
    QCOMPARE(image, blank);

    // Other primitives still reach the base style.
    QStyleOption frame;
    frame.rect = image.rect().adjusted(2, 2, -2, -2);
    frame.state = QStyle::State_Sunken;
    {
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_Frame, &frame, &painter);
    }
    // Shows that the unchanged image above was due to the focus rectangle being left out, and not
    // to a style that draws nothing.
    QVERIFY(image != blank);
}

void MainWindowTest::fetchesTokenAtStartAndHandsItToTheCatalogue()
{
    // The window from init() retries its token at the built-in address, and a retry reads
    // the address again: it would reach this server at a time the machine's speed decides.
    delete m_window;
    m_window = nullptr;

    // Declared ahead of withService, so it is destroyed after it and the window has its server for
    // as long as it lives.
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute(QStringLiteral("/api/apple_token.php"),
                    TestHttpServer::Response::json("{\"token\": \"window-token\"}"));
    server.setRoute(
        QStringLiteral("/v1/catalog/us/songs/7"),
        TestHttpServer::Response::json("{\"data\": [{\"attributes\": {\"name\": \"Seven\"}}]}"));
    // Both addresses have to be in the environment before the window is built, since it asks for
    // its token as it starts.
    qputenv("SONORIFT_TOKEN_ENDPOINT_URL",
            server.url(QStringLiteral("/api/apple_token.php")).toString().toUtf8());
    qputenv("SONORIFT_API_ORIGIN", server.url(QString()).toString().toUtf8());

    // Never shown: fetching the token does not depend on the window being visible.
    MainWindow withService;
    // The token arrives through the event loop, which this macro keeps running while it waits up
    // to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(withService.catalogToken(), QStringLiteral("window-token"), 30000);
    QCOMPARE(server.requestCount(QStringLiteral("/api/apple_token.php")), 1);
    // The region and the last part of the address select the request: "us" and "7" lead to
    // /v1/catalog/us/songs/7, the route set above.
    const QList<TrackInfo> tracks = withService.catalogParser()->parseUrl(
        QStringLiteral("https://music.apple.com/us/song/seven/7"));
    QCOMPARE(tracks.size(), 1);
    QCOMPARE(server.requestCount(QStringLiteral("/v1/catalog/us/songs/7")), 1);
    // The count above proves that the request is in this list, so the header check is reached. It
    // shows that the parser sent the token the window had fetched.
    for (const TestHttpServer::Request &request : server.requests()) {
        if (request.path == QLatin1String("/v1/catalog/us/songs/7"))
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer window-token"));
    }
    qunsetenv("SONORIFT_TOKEN_ENDPOINT_URL");
    qunsetenv("SONORIFT_API_ORIGIN");
}

// Returns with the window built but not shown, so each caller can attach its signal spy first and
// then decide whether a frame will be painted.
void MainWindowTest::startWindowWithUpdateService(TestHttpServer &server)
{
    // init()'s window runs a check of its own.
    delete m_window;
    m_window = nullptr;
    QVERIFY(server.listen());
    server.setRoute(QStringLiteral("/api/ytdlp_check.php"),
                    TestHttpServer::Response::json("{\"version\": \"2025.09.26\"}"));
    qputenv("SONORIFT_UPDATE_CHECK_URL",
            server.url(QStringLiteral("/api/ytdlp_check.php")).toString().toUtf8());
    QVERIFY(StandInTools::installYtDlp());
    {
        QMutexLocker locker(&startLogMutex);
        startLog.clear();
    }
    // Installed before the window is built, so lines logged by its constructor are recorded too.
    qInstallMessageHandler(recordStartLog);
    m_window = new MainWindow;
    m_window->installEventFilter(this);
}

void MainWindowTest::updateCheckStartsOnceAfterTheFirstFrame()
{
    TestHttpServer server;
    startWindowWithUpdateService(server);
    // Attached before the event loop runs again, so the signal cannot be missed.
    QSignalSpy checked(m_window->toolUpdater(), &YtDlpUpdater::upToDate);
    m_window->show();
    QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 30000);
    // Later frames, and the wait for a first frame, start no second check.
    m_window->repaint();
    // Long enough for a second check to start and show up in the counts below; a check that ran
    // twice would otherwise go unseen.
    QTest::qWait(3000);
    qInstallMessageHandler(nullptr);

    const QStringList log = startLogLines();
    // Finds the first line of the updater, whatever it says. Its distance from the beginning is
    // compared with the index of the frame mark, which also has to be 0 or more because indexOf()
    // gives -1 for a mark that is absent.
    const auto updaterLine = std::find_if(log.begin(), log.end(), [](const QString &line) {
        return line.startsWith(QLatin1String("[YtDlpUpdater]"));
    });
    QVERIFY2(updaterLine != log.end(), qPrintable(log.join(QLatin1Char('\n'))));
    // yt-dlp's version probe, the check's first step, starts only once the frame is there.
    QVERIFY2(log.indexOf(kFirstFrame) >= 0 && log.indexOf(kFirstFrame) < updaterLine - log.begin(),
             qPrintable(log.join(QLatin1Char('\n'))));
    // This line is logged when a check starts, so the log, the server's requests and the signal
    // must each report exactly one check.
    QCOMPARE(log.filter(QStringLiteral("[YtDlpUpdater] 开始检查更新")).size(), 1);
    QVERIFY2(log.contains(QStringLiteral("[YtDlpUpdater] 本地版本: 2025.09.26")),
             qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(server.requestCount(QStringLiteral("/api/ytdlp_check.php")), 1);
    QCOMPARE(checked.size(), 1);
}

void MainWindowTest::updateCheckRunsOnceWithoutAFrame_data()
{
    QTest::addColumn<bool>("shown");
    // Without show() there is no paint event at all, so the check cannot be waiting for one.
    QTest::newRow("never shown") << false;
    QTest::newRow("shown, never painted") << true;
}

void MainWindowTest::updateCheckRunsOnceWithoutAFrame()
{
    QFETCH(bool, shown);
    TestHttpServer server;
    startWindowWithUpdateService(server);
    QSignalSpy checked(m_window->toolUpdater(), &YtDlpUpdater::upToDate);
    if (shown) {
        // Switched off before show(), so the window becomes visible but gets no paint events.
        m_window->setUpdatesEnabled(false);
        m_window->show();
    }
    QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 30000);
    QTest::qWait(3000);
    qInstallMessageHandler(nullptr);

    // Confirms that the row really ran without a frame; otherwise the test would only repeat the
    // one above.
    QVERIFY(!m_painted);
    QCOMPARE(m_window->isVisible(), shown);
    QCOMPARE(startLogLines().filter(QStringLiteral("[YtDlpUpdater] 开始检查更新")).size(), 1);
    QCOMPARE(server.requestCount(QStringLiteral("/api/ytdlp_check.php")), 1);
    QCOMPARE(checked.size(), 1);
}

void MainWindowTest::sidebarLooksAsWithThePlainFont_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    // The spaces before and after the emoji are part of the button's text and have to match
    // exactly.
    QTest::newRow("Music") << "btnDownload" << QStringLiteral("  🎵  Music");
    QTest::newRow("Converting") << "btnDownloading" << QStringLiteral("  🔄  Converting");
    QTest::newRow("Converted") << "btnDownloaded" << QStringLiteral("  ✅  Converted");
    QTest::newRow("Settings") << "btnSettings" << QStringLiteral("  ⚙️  Settings");
}

void MainWindowTest::sidebarLooksAsWithThePlainFont()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    auto *navigation = m_window->findChild<QToolButton *>(button);
    QVERIFY(navigation);
    // The text measured below must be what the button really shows, or the comparison of glyphs
    // would say nothing about the sidebar.
    QCOMPARE(navigation->text(), text);

    // Every glyph, letters and emoji, comes from the same font at the same place as with the
    // family the panel gives its children; in both weights the style sheet uses.
    QFont font = navigation->font();
    // A copy of the button's font, so size and other settings agree and only the family list
    // differs.
    QFont plain = font;
    plain.setFamilies({navigation->parentWidget()->font().family()});
    for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
        font.setWeight(weight);
        plain.setWeight(weight);
        // Fails if a single glyph changes its font, its index or its x position, as when an emoji
        // falls back to another font and pushes the letters after it aside.
        QCOMPARE(glyphPlacement(text, font), glyphPlacement(text, plain));
    }
}

SONORIFT_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
