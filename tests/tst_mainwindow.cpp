#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "app/nofocusrectstyle.h"
#include "catalog/applemusicparser.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>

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
    void emptyStateIsCentredOnThePage();
    void resizeRelaysTheAreas();
    void aboutBoxShowsLogo();
    void focusRectangleIsNeverDrawn();
    void fetchesTokenAtStartAndHandsItToTheCatalogue();

private:
    MainWindow *window = nullptr;
};

void MainWindowTest::init()
{
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void MainWindowTest::cleanup()
{
    delete window;
    window = nullptr;
}

void MainWindowTest::startState()
{
    MainWindowForm *ui = window->form();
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
    QCOMPARE(window->size(), QSize(1000, 680));
    QCOMPARE(ui->editLinkInput->lineWrapMode(), QTextEdit::NoWrap);
    QVERIFY(ui->editLinkInput->placeholderText().startsWith(
        QStringLiteral("Paste Apple music link(s) here...\n")));
    for (const char *path : {"/song/", "/playlist/", "/album/", "/artist/"})
        QVERIFY2(ui->editLinkInput->placeholderText().contains(QLatin1String(path)), path);
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->windowTitle(), QStringLiteral("Quillon - Apple Music Converter"));
}

void MainWindowTest::cannotShrinkBelowMinimum()
{
    QCOMPARE(window->minimumSize(), QSize(1000, 680));
    window->resize(800, 500);
    QCOMPARE(window->size(), QSize(1000, 680));
}

void MainWindowTest::navigation_data()
{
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
    MainWindowForm *ui = window->form();
    // Start from another page so that every row really switches.
    QTest::mouseClick(button == QLatin1String("btnDownload") ? ui->btnDownloaded : ui->btnDownload,
                      Qt::LeftButton);

    auto *clicked = window->findChild<QToolButton *>(button);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(ui->stackedWidget->currentWidget()->objectName(), page);
    const QList<QToolButton *> navigation = {ui->btnDownload, ui->btnDownloading, ui->btnDownloaded,
                                             ui->btnSettings};
    for (QToolButton *b : navigation)
        QCOMPARE(b->isChecked(), b == clicked);
}

void MainWindowTest::emptyStateIsCentredOnThePage()
{
    MainWindowForm *ui = window->form();
    QTest::mouseClick(ui->btnDownloading, Qt::LeftButton);
    QLabel *picture = window->emptyStatePicture();
    QLabel *text = window->emptyStateText();
    QVERIFY(picture->isVisible());
    QVERIFY(text->isVisible());
    QCOMPARE(picture->pixmap().size(), QSize(64, 64));
    QVERIFY(text->text().contains(QStringLiteral("Add some music URLs")));

    ui->stackedWidget->setGeometry(220, 40, 780, 640);
    QCOMPARE(ui->downloadingpage->size(), QSize(780, 640));
    QCOMPARE(picture->geometry(), QRect(358, 240, 64, 64));
    QCOMPARE(text->geometry(), QRect(240, 310, 300, 100));
}

void MainWindowTest::resizeRelaysTheAreas()
{
    MainWindowForm *ui = window->form();
    window->resize(1200, 800);
    QCOMPARE(window->size(), QSize(1200, 800));
    const int h = 800 - window->titleBarHeight();
    QCOMPARE(ui->leftPanel->geometry(), QRect(0, 0, 220, h));
    QCOMPARE(ui->stackedWidget->geometry(), QRect(220, 0, 980, h));
    QCOMPARE(ui->scrollTrackList->geometry(), QRect(19, 20, 942, h - 40));
    QCOMPARE(ui->header_bg->geometry(), QRect(19, 10, 942, 41));
    QCOMPARE(ui->scrollArea->geometry(), QRect(19, 60, 942, h - 120));
    QCOMPARE(ui->btnClearAll->geometry(), QRect(30, h - 60, 110, 35));
    QCOMPARE(ui->contentContainer->geometry(), QRect(72, 60, 650, 620));
}

void MainWindowTest::aboutBoxShowsLogo()
{
    QString title;
    QString text;
    QSize iconSize;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        iconSize = box->iconPixmap().size();
        box->accept();
    });
    window->onAboutClicked();
    QCOMPARE(title, QStringLiteral("About Sonorift"));
    QVERIFY(text.contains(QStringLiteral("<h3>Quillon Sonorift - Apple Music Converter</h3>")));
    QVERIFY(text.contains(QStringLiteral("Version 4.7.2")));
    QCOMPARE(iconSize, QSize(64, 64));
}

void MainWindowTest::focusRectangleIsNeverDrawn()
{
    // The proxy owns its base style, so give it one of its own.
    auto style =
        std::make_unique<NoFocusRectStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QImage blank = image;

    QStyleOptionFocusRect option;
    option.rect = image.rect().adjusted(2, 2, -2, -2);
    option.palette.setColor(QPalette::Window, Qt::white);
    {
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
    QVERIFY(image != blank);
}

void MainWindowTest::fetchesTokenAtStartAndHandsItToTheCatalogue()
{
    // The window from init() retries its token at the built-in address, and a retry reads
    // the address again: it would reach this server at a time the machine's speed decides.
    delete window;
    window = nullptr;

    TestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute(QStringLiteral("/api/apple_token.php"),
                    TestHttpServer::Response::json("{\"token\": \"window-token\"}"));
    server.setRoute(
        QStringLiteral("/v1/catalog/us/songs/7"),
        TestHttpServer::Response::json("{\"data\": [{\"attributes\": {\"name\": \"Seven\"}}]}"));
    qputenv("SONORIFT_TOKEN_ENDPOINT_URL",
            server.url(QStringLiteral("/api/apple_token.php")).toString().toUtf8());
    qputenv("SONORIFT_API_ORIGIN", server.url(QString()).toString().toUtf8());

    MainWindow withService;
    QTRY_COMPARE_WITH_TIMEOUT(withService.catalogToken(), QStringLiteral("window-token"), 30000);
    QCOMPARE(server.requestCount(QStringLiteral("/api/apple_token.php")), 1);
    const QList<TrackInfo> tracks = withService.catalogParser()->parseUrl(
        QStringLiteral("https://music.apple.com/us/song/seven/7"));
    QCOMPARE(tracks.size(), 1);
    QCOMPARE(server.requestCount(QStringLiteral("/v1/catalog/us/songs/7")), 1);
    for (const TestHttpServer::Request &request : server.requests()) {
        if (request.path == QLatin1String("/v1/catalog/us/songs/7"))
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer window-token"));
    }
    qunsetenv("SONORIFT_TOKEN_ENDPOINT_URL");
    qunsetenv("SONORIFT_API_ORIGIN");
}

SONORIFT_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
