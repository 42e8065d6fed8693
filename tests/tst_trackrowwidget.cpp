/*
 * Tests a track row widget against a local HTTP server and a temporary folder: its layout, its
 * cover, deleting its file, opening its folder and its check state. Set-up builds a temporary
 * folder, a cover loader with a 1 MiB bound and a row that uses that loader, and clean-up takes
 * them down in reverse. The cover tests give a row an address or path and compare its label with
 * what the loader and the server report. The button tests queue answers for message boxes, click,
 * then look at signals, boxes, disk or recorded URLs. One test uses the application-wide loader
 * instead and must leave its cache empty.
 */
#include "lists/coverloader.h"
#include "lists/trackitemwidget.h"
#include "lists/trackrowwidget.h"
#include "tests/support/modalanswerer.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Both style strings are compared as whole text, so they must match the widget's own character for
// character. The note style also serves as the sign that a failed download has been dealt with.
const QString kNoteStyle = "font-size: 30px; background: #f0f0f0;";
const QString kCoverStyle =
    "background-color: #f0f0f0; border-radius: 6px; border: 1px solid #e0e0e0;";
const qint64 kCoverBound = 1024 * 1024; // lowered for the test
// 64 times the cover bound, so a download that was cut off differs clearly from a complete one
// even with data sitting in socket buffers.
const qint64 kBigPadding = 64 * 1024 * 1024;

// Encodes a plain red image in memory. Tests choose sizes that aren't square, so a wrong scale or
// swapped sides shows up in the pixmap's size.
QByteArray pngOfSize(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

// Stands in for the desktop's file manager.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // Found by its name through the meta-object when installed as a URL handler, so it has to
    // remain a slot called open that takes one QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// Qt Test runs the private slots: initTestCase once, init and cleanup around each test and data
// row. A slot ending in _data supplies the rows for the test of the same name.
class TrackRowWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void form();
    void cover_data();
    void cover();
    void reboundRowShowsOnlyItsNewCover_data();
    void reboundRowShowsOnlyItsNewCover();
    void convertingAndConvertedRowsShareOneFetch_data();
    void convertingAndConvertedRowsShareOneFetch();
    void fetchNobodyWaitsForIsGivenUp();
    void deleteButton_data();
    void deleteButton();
    void openFolder_data();
    void openFolder();
    void checkStateFollowsProgrammaticChanges();

private:
    // Looks the label up by object name on each call. The result is used without a null check, so
    // renaming the child in the widget would crash the tests instead of failing them.
    QLabel *coverLabel() const { return m_row->findChild<QLabel *>("labelCover"); }
    QPushButton *button(const char *name) const { return m_row->findChild<QPushButton *>(name); }

    // Lives through the whole run, and its routes stay set. Only the request log is cleared
    // between tests, so byte counts are taken as differences.
    TestHttpServer m_server;
    UrlRecorder m_recorder;
    std::unique_ptr<QTemporaryDir> m_dir;
    // A new one for each test, so that no cover or failure carries over; bounded low.
    std::unique_ptr<CoverLoader> m_covers;
    // Holds a plain pointer to the loader, so it is declared after it and destroyed before it.
    std::unique_ptr<TrackRowWidget> m_row;
};

void TrackRowWidgetTest::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setRoute("/c.png",
                      TestHttpServer::Response::bytes(pngOfSize({200, 100}), "image/png"));
    // Announced as an image but not decodable: the request succeeds and only the decoding fails,
    // unlike the address without a route.
    m_server.setRoute("/broken.png",
                      TestHttpServer::Response::bytes("not an image at all", "image/png"));
    // Decodable whatever their size: a PNG ends at its last chunk.
    TestHttpServer::Response big =
        TestHttpServer::Response::bytes(pngOfSize({200, 100}), "image/png");
    big.paddingBytes = kBigPadding;
    m_server.setRoute("/big.png", big);
    // Same body, but with no length given up front, so the bound can only take effect while the
    // bytes arrive.
    big.announceLength = false;
    m_server.setRoute("/big-unannounced.png", big);
}

void TrackRowWidgetTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the cover bound is changed; the other limits keep their defaults.
    CoverLoader::Limits limits;
    limits.maxCoverBytes = kCoverBound;
    m_covers = std::make_unique<CoverLoader>(limits, nullptr);
    m_row = std::make_unique<TrackRowWidget>(m_covers.get(), nullptr);
    m_server.clearRequests();
    m_recorder.urls.clear();
}

void TrackRowWidgetTest::cleanup()
{
    // The handler is global to the process. Removing it here also covers a test that returned
    // early from a failed check.
    QDesktopServices::unsetUrlHandler("file");
    // The row goes first because it still points to the loader.
    m_row.reset();
    m_covers.reset();
    m_dir.reset();
}

void TrackRowWidgetTest::form()
{
    QCOMPARE(m_row->objectName(), QString("TrackRowWidget"));
    QCOMPARE(m_row->size(), QSize(800, 75));
    QCOMPARE(m_row->minimumSize(), QSize(0, 75));

    auto *layout = qobject_cast<QHBoxLayout *>(m_row->layout());
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 12);
    QCOMPARE(layout->contentsMargins(), QMargins(12, 12, 12, 12));
    // The empty name at index 5 stands for a layout item that holds no widget, the gap between the
    // album and the duration.
    const QStringList order = {"checkBox",      "labelCover",    "labelTitle",
                               "labelArtist",   "labelAlbum",    "",
                               "labelDuration", "btnOpenFolder", "btnDelete"};
    // Checked before the loop, so that itemAt() can't return null for an index past the end.
    QCOMPARE(layout->count(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        QCOMPARE(widget ? widget->objectName() : QString(), order.at(i));
    }

    QCOMPARE(coverLabel()->size(), QSize(50, 50));
    QCOMPARE(coverLabel()->text(), QString("🎵"));
    QCOMPARE(m_row->findChild<QLabel *>("labelTitle")->text(), QString("Song Title"));
    QVERIFY(m_row->findChild<QLabel *>("labelTitle")->wordWrap());
    QCOMPARE(m_row->findChild<QLabel *>("labelDuration")->text(), QString("00:00"));
    QCOMPARE(m_row->findChild<QLabel *>("labelArtist")->font().pointSize(), 9);

    QPushButton *open = button("btnOpenFolder");
    QCOMPARE(open->text(), QString("Open"));
    // Offscreen under Wine has no fonts and measures every text in placeholder boxes.
    if (!QFontDatabase::families().isEmpty()) {
        QCOMPARE(open->minimumSize(), QSize(60, 28));
        QCOMPARE(open->maximumSize(), QSize(60, 25));
    } else {
        // Without fonts the exact width can't be known. What still holds is a width of at least 60
        // that is fixed, with minimum and maximum equal.
        QVERIFY(open->minimumWidth() >= 60);
        QCOMPARE(open->maximumWidth(), open->minimumWidth());
    }
    QCOMPARE(open->font().weight(), QFont::Bold);
    QPushButton *remove = button("btnDelete");
    QCOMPARE(remove->size(), QSize(32, 32));
    QVERIFY(remove->text().isEmpty());
    QVERIFY(!remove->icon().isNull());
}

void TrackRowWidgetTest::cover_data()
{
    // The port and folder are known only at run time, so the rows carry placeholders that cover()
    // fills in.
    QTest::addColumn<QString>("source"); // %1: port, %2: temporary folder
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QSize>("shown"); // invalid: the note
    QTest::addColumn<int>("requests");

    // Covers are fitted into 60 by 60 with their proportions kept: 200x100 is scaled by 0.3 to
    // 60x30, and the local 40x80 by 0.75 to 30x60.
    QTest::newRow("downloaded image") << "http://127.0.0.1:%1/c.png" << true << QSize(60, 30) << 1;
    QTest::newRow("undecodable download")
        << "http://127.0.0.1:%1/broken.png" << true << QSize() << 1;
    QTest::newRow("download error") << "http://127.0.0.1:%1/none.png" << true << QSize() << 1;
    // The scheme is matched with case, so this text counts as a local path. No such file exists,
    // and the server must see no request.
    QTest::newRow("upper-case scheme is a file name")
        << "HTTP://127.0.0.1:%1/c.png" << false << QSize() << 0;
    QTest::newRow("local image") << "%2/local.png" << false << QSize(30, 60) << 0;
    QTest::newRow("missing local file") << "%2/missing.png" << false << QSize() << 0;
    // A file URL isn't translated to a path: the image exists, yet the row shows the note.
    QTest::newRow("file URL of a local image") << "file://%2/local.png" << false << QSize() << 0;
    QTest::newRow("local image over the size bound") << "%2/big-local.png" << false << QSize() << 0;
    QTest::newRow("download over the size bound")
        << "http://127.0.0.1:%1/big.png" << true << QSize() << 1;
    QTest::newRow("download over the size bound, unannounced")
        << "http://127.0.0.1:%1/big-unannounced.png" << true << QSize() << 1;
}

void TrackRowWidgetTest::cover()
{
    QFETCH(QString, source);
    QFETCH(bool, remote);
    QFETCH(QSize, shown);
    QFETCH(int, requests);

    // Both files are written for every data row, so a row that expects the note gets it because of
    // its source, not because the folder is empty.
    QFile local(m_dir->filePath("local.png"));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(pngOfSize({40, 80}));
    local.close();
    QFile big(m_dir->filePath("big-local.png"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The image itself is valid and the spaces alone exceed the bound, so only the size check can
    // turn it down.
    big.write(pngOfSize({40, 80}) + QByteArray(kCoverBound, ' '));
    big.close();

    const qint64 sentBefore = m_server.bodyBytesSent();
    // The port goes in before the folder, so a "%1" within the folder's own path would stay as it
    // is.
    source.replace("%1", QString::number(m_server.port())).replace("%2", m_dir->path());
    m_row->setCoverUrl(source);
    // Local sources are decided before the call returns.
    if (remote && shown.isValid())
        QTRY_VERIFY_WITH_TIMEOUT(!coverLabel()->pixmap().isNull(), 20000);
    else if (remote)
        QTRY_COMPARE_WITH_TIMEOUT(coverLabel()->styleSheet(), kNoteStyle, 20000);

    if (shown.isValid()) {
        QCOMPARE(coverLabel()->pixmap().size(), shown);
        QVERIFY(coverLabel()->text().isEmpty());
    } else {
        QVERIFY(coverLabel()->pixmap().isNull());
        QCOMPARE(coverLabel()->text(), QString("🎵"));
        QCOMPARE(coverLabel()->styleSheet(), kNoteStyle);
    }
    QCOMPARE(m_server.requestCount(), requests);
    // A cover over the bound is cut off near it, far from its whole.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, 20000);
    // Read only after the connections have closed, when the total no longer grows. The limit below
    // is 64 / 4 = 16 MiB: well above the 1 MiB bound, to allow for buffered data, and well below
    // the full 64 MiB.
    const qint64 sent = m_server.bodyBytesSent() - sentBefore;
    QVERIFY2(sent < kBigPadding / 4, qPrintable(QString::number(sent)));
}

void TrackRowWidgetTest::reboundRowShowsOnlyItsNewCover_data()
{
    QTest::addColumn<QString>("earlier"); // %1: port, %2: temporary folder

    QTest::newRow("after the note") << "%2/missing.png";
    QTest::newRow("while a download runs") << "http://127.0.0.1:%1/c.png";
}

void TrackRowWidgetTest::reboundRowShowsOnlyItsNewCover()
{
    // The list binds a row to another record as the user scrolls.
    QFETCH(QString, earlier);
    QFile local(m_dir->filePath("local.png"));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(pngOfSize({40, 80}));
    local.close();
    earlier.replace("%1", QString::number(m_server.port())).replace("%2", m_dir->path());

    // Set up before the first call, because a local source is resolved inside setCoverUrl() and
    // its signal would otherwise be missed.
    QSignalSpy resolved(m_row.get(), &TrackRowWidget::coverResolved);
    m_row->setCoverUrl(earlier);
    // No event loop runs between the two calls, so in the download case the first request can't
    // have been answered yet when the row is bound again.
    m_row->setCoverUrl(m_dir->filePath("local.png"));
    QCOMPARE(coverLabel()->pixmap().size(), QSize(30, 60));
    QCOMPARE(coverLabel()->styleSheet(), kCoverStyle);
    // The earlier source may report a result too, so the count is left open and only the last
    // signal has to belong to the new source.
    QVERIFY(resolved.size() >= 1);
    QCOMPARE(resolved.last().at(0).toString(), m_dir->filePath("local.png"));
    QCOMPARE(resolved.last().at(1).value<QPixmap>().size(), QSize(30, 60));

    // A second row asks the same server later; once it has its answer, an answer for the
    // first source would have come too.
    TrackRowWidget later(m_covers.get(), nullptr);
    later.setCoverUrl(QStringLiteral("http://127.0.0.1:%1/c.png").arg(m_server.port()));
    QTRY_VERIFY_WITH_TIMEOUT(!later.findChild<QLabel *>("labelCover")->pixmap().isNull(), 20000);
    // Delivers events still queued after the second row got its cover, so that a late result for
    // the first source would reach the row before the check.
    QCoreApplication::processEvents();
    QCOMPARE(coverLabel()->pixmap().size(), QSize(30, 60));

    // A cover handed over already scaled, or none.
    m_row->setCoverPixmap(QPixmap());
    QCOMPARE(coverLabel()->text(), QString("🎵"));
    QCOMPARE(coverLabel()->styleSheet(), kNoteStyle);
    // The pixmap from the signal is already 30x60 and has to come back at that size, so one row's
    // result can be reused for another.
    m_row->setCoverPixmap(resolved.last().at(1).value<QPixmap>());
    QCOMPARE(coverLabel()->pixmap().size(), QSize(30, 60));
    QCOMPARE(coverLabel()->styleSheet(), kCoverStyle);
}

void TrackRowWidgetTest::convertingAndConvertedRowsShareOneFetch_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("image");

    QTest::newRow("image") << "/shared.png" << true;
    QTest::newRow("not found") << "/shared-missing.png" << false;
}

void TrackRowWidgetTest::convertingAndConvertedRowsShareOneFetch()
{
    QFETCH(QString, path);
    QFETCH(bool, image);
    // The body is a valid image in both cases. With 404 only the status makes it a failure, so a
    // loader that ignored the status would be caught.
    m_server.setRoute(path, TestHttpServer::Response::bytes(pngOfSize({200, 100}), "image/png",
                                                            image ? 200 : 404));
    const QString address = m_server.url(path).toString();
    // The rows as the program makes them, on the application's loader.
    CoverLoader *shared = CoverLoader::instance();
    // This loader outlives the test, so its cache is cleared on every way out, including a failed
    // check. Declared before the rows, the guard runs after they are destroyed.
    const auto forget = qScopeGuard([shared] { shared->clearCache(); });

    TrackInfo track;
    track.coverUrl = address;
    // Gets the address through its track, while the other row is given it by a call. Both ask
    // before the event loop runs, so the second request must join the first.
    TrackItemWidget converting(track);
    TrackRowWidget converted;
    QSignalSpy resolved(&converted, &TrackRowWidget::coverResolved);
    converted.setCoverUrl(address);
    QVERIFY(shared->isLoading(address));
    // The signal comes for a failed cover as well, so this wait serves both data rows.
    QVERIFY(resolved.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!shared->isLoading(address), 20000);
    QCOMPARE(m_server.requestCount(path), 1);
    QCOMPARE(m_server.lastRequest().header("User-Agent"), QByteArray("Mozilla/5.0"));

    // Each row shows what it always showed; a Converted row made later asks nothing.
    TrackRowWidget later;
    // Checked without any waiting: both a cover and a remembered failure have to be served from
    // the loader's memory within this call.
    later.setCoverUrl(address);
    for (TrackRowWidget *convertedRow : {&converted, &later}) {
        const QLabel *cover = convertedRow->findChild<QLabel *>("labelCover");
        if (image) {
            QCOMPARE(cover->pixmap().size(), QSize(60, 30));
        } else {
            QVERIFY(cover->pixmap().isNull());
            QCOMPARE(cover->text(), QString("🎵"));
            QCOMPARE(cover->styleSheet(), kNoteStyle);
        }
    }
    // The Converting row keeps its placeholder when the cover fails.
    QCOMPARE(converting.coverLabel()->pixmap().size(), QSize(60, image ? 30 : 60));
    // Size alone can't prove it is the placeholder. Equal cache keys mean both pixmaps share the
    // same contents, which must hold only when the cover failed.
    QCOMPARE(converting.coverLabel()->pixmap().cacheKey() == shared->defaultCover().cacheKey(),
             !image);
    QCOMPARE(m_server.requestCount(path), 1);
}

void TrackRowWidgetTest::fetchNobodyWaitsForIsGivenUp()
{
    // The server never answers here, so the connection can close only from the loader's side. That
    // makes openConnections() the proof that the fetch was dropped.
    m_server.setRoute("/silent.png",
                      TestHttpServer::Response::withMode(TestHttpServer::Response::Mode::Hang));
    const QString address = m_server.url("/silent.png").toString();
    const QString local = m_dir->filePath("missing.png");

    // Bound to another record as the user scrolls: the only row waiting lets it go.
    m_row->setCoverUrl(address);
    QVERIFY(m_covers->isLoading(address));
    // Waits until the server sees the connection. Otherwise the later wait for 0 could pass before
    // there was anything to close.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 1, 20000);
    m_row->setCoverUrl(local);
    QVERIFY(!m_covers->isLoading(address));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, 20000);

    // Given up is not failed: asked again, it is fetched again.
    m_row->setCoverUrl(address);
    QVERIFY(m_covers->isLoading(address));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("/silent.png"), 2, 20000);

    // While another row waits, the fetch goes on; it ends with the last row gone.
    {
        TrackRowWidget other(m_covers.get(), nullptr);
        other.setCoverUrl(address);
        // Setting a pixmap directly also ends this row's wait, which leaves the other row as the
        // only one waiting.
        m_row->setCoverPixmap(QPixmap());
        QVERIFY(m_covers->isLoading(address));
    }
    QVERIFY(!m_covers->isLoading(address));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, 20000);
    // Still 2: the second row joined the running fetch, and the first one leaving didn't start it
    // anew.
    QCOMPARE(m_server.requestCount("/silent.png"), 2);
}

// What lies at the row's path when the delete button is clicked. Missing sets a path but creates
// nothing there, while None sets no path at all.
enum class Target
{
    None,
    Missing,
    File,
    Directory, // exists, and QFile::remove fails on it even for root
};

void TrackRowWidgetTest::deleteButton_data()
{
    QTest::addColumn<Target>("target");
    // Answers, titles and texts run in parallel, one entry for each box in the order they appear.
    // Empty lists mean that no box may open.
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("removed"); // requestRemoveRow emitted
    QTest::addColumn<bool>("stays");   // the target is still on disk

    using Answers = QList<QMessageBox::StandardButton>;
    QTest::newRow("no path") << Target::None << Answers() << QStringList() << QStringList() << true
                             << false;
    // With nothing left to delete the row is removed without a question, just as when it has no
    // path.
    QTest::newRow("file already gone")
        << Target::Missing << Answers() << QStringList() << QStringList() << true << false;
    QTest::newRow("answered No") << Target::File << Answers{QMessageBox::No}
                                 << QStringList{"确认删除"}
                                 << QStringList{"确定要删除文件吗？\nsong.m4a"} << false << true;
    QTest::newRow("answered Yes") << Target::File << Answers{QMessageBox::Yes}
                                  << QStringList{"确认删除"}
                                  << QStringList{"确定要删除文件吗？\nsong.m4a"} << true << false;
    // After Yes, the failed removal brings a second box. The row must then stay, so no removal
    // signal is expected.
    QTest::newRow("removal fails")
        << Target::Directory << Answers{QMessageBox::Yes, QMessageBox::Ok}
        << QStringList{"确认删除", "错误"}
        << QStringList{"确定要删除文件吗？\nsong.m4a", "删除文件失败！"} << false << true;
}

void TrackRowWidgetTest::deleteButton()
{
    QFETCH(Target, target);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, texts);
    QFETCH(bool, removed);
    QFETCH(bool, stays);

    // Built even when the row gets no path, because the disk check at the end uses it in every
    // case.
    const QString path = m_dir->filePath("song.m4a");
    if (target == Target::File) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("audio");
    } else if (target == Target::Directory) {
        QVERIFY(QDir().mkpath(path + "/inner"));
    }
    m_row->setFilePath(target == Target::None ? QString() : path);

    ModalAnswerer answerer;
    // Queued before the click, since a modal box holds up click() until something answers it.
    for (QMessageBox::StandardButton answer : std::as_const(answers))
        answerer.answerMessageBox(answer);
    QSignalSpy spy(m_row.get(), &TrackRowWidget::requestRemoveRow);
    button("btnDelete")->click();

    // Whatever the outcome, it is settled when the click returns.
    QCOMPARE(spy.count(), removed ? 1 : 0);
    if (removed)
        QCOMPARE(spy.at(0).at(0).value<TrackRowWidget *>(), m_row.get());
    QCOMPARE(answerer.seenTitles(), titles);
    QCOMPARE(answerer.seenTexts(), texts);
    QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join('\n')));
    // Fails if an answer is left over, meaning that an expected box never opened.
    QVERIFY(answerer.allAnswered());
    QCOMPARE(QFileInfo::exists(path), stays);
}

void TrackRowWidgetTest::openFolder_data()
{
    // Paths below the temporary folder; "gone" is removed before the click.
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("saveDir");
    QTest::addColumn<QString>("opened"); // empty: the warning box instead

    QTest::newRow("file's folder wins over saveDir") << "music/song.m4a"
                                                     << "out"
                                                     << "music";
    // The save folder exists here but isn't used as a fallback: a row with a file path either
    // opens that file's folder or warns.
    QTest::newRow("file's folder deleted") << "gone/song.m4a"
                                           << "out"
                                           << "";
    QTest::newRow("no file, saveDir") << ""
                                      << "out"
                                      << "out";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void TrackRowWidgetTest::openFolder()
{
    QFETCH(QString, filePath);
    QFETCH(QString, saveDir);
    QFETCH(QString, opened);

    for (const char *folder : {"music", "out", "gone"})
        QVERIFY(QDir(m_dir->path()).mkpath(folder));
    if (!filePath.isEmpty())
        m_row->setFilePath(m_dir->filePath(filePath));
    if (!saveDir.isEmpty())
        m_row->setSaveDir(m_dir->filePath(saveDir));
    // Removed after the path was set, so the row has to look for the folder at the time of the
    // click.
    QVERIFY(QDir(m_dir->filePath("gone")).removeRecursively());

    // Sends file URLs to the recorder, so no real file manager starts and the opened folder can be
    // compared.
    QDesktopServices::setUrlHandler("file", &m_recorder, "open");
    ModalAnswerer answerer;
    if (opened.isEmpty())
        answerer.answerMessageBox(QMessageBox::Ok);
    button("btnOpenFolder")->click();

    if (opened.isEmpty()) {
        QVERIFY(m_recorder.urls.isEmpty());
        QCOMPARE(answerer.seenTitles(), QStringList{"错误"});
        QCOMPARE(answerer.seenTexts(), QStringList{"无法确定要打开的文件夹。"});
    } else {
        // Compares the whole list, so opening the folder twice would fail as well.
        QCOMPARE(m_recorder.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir->filePath(opened))});
        QVERIFY(answerer.seen().isEmpty());
    }
    QVERIFY(answerer.allAnswered());
}

void TrackRowWidgetTest::checkStateFollowsProgrammaticChanges()
{
    QSignalSpy spy(m_row.get(), &TrackRowWidget::checkStateChanged);
    m_row->setChecked(true);
    QVERIFY(m_row->isChecked());
    m_row->setChecked(false);
    QVERIFY(!m_row->isChecked());

    // Two calls give exactly two signals, true then false, so setting the state from code is
    // reported just like a click and reported once.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

// Both Q_OBJECT classes are defined in a .cpp file, so their moc output has to be included below,
// after the definitions.
SONORIFT_TEST_MAIN(TrackRowWidgetTest)

#include "tst_trackrowwidget.moc"
