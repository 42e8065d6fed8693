/*
 * Puts the update dialog through its states and checks its texts, layout, signals and lifetime.
 * The tests reach the inner widgets through partsOf() and close the dialog through dismiss(), then
 * compare what is visible with what QSignalSpy recorded. A dialog starts out running, when closing
 * it asks for a cancel, and moves to an outcome through onFinished() or onFailed(), after which
 * closing it asks for nothing. It deletes itself once closed, so the tests that close it watch it
 * through a QPointer and let the event loop run before they expect it to be gone.
 */
#include "tests/support/testenvironment.h"
#include "updater/ytdlpupdatedialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A slot ending in _data fills the table for the test of the same name, and QTest runs that test
// once per row. Every row therefore builds its own dialog and shares no state with the others.
class YtDlpUpdateDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialState();
    void setProgress_data();
    void setProgress();
    void outcome_data();
    void outcome();
    void dismissWhileRunning_data();
    void dismissWhileRunning();
    void dismissAfterOutcome_data();
    void dismissAfterOutcome();
    void closesItselfAfterSuccess();

private:
    // Borrowed pointers to the dialog's children. They dangle as soon as the dialog is deleted, so
    // a test may use them only while its dialog is alive.
    struct Parts
    {
        QLabel *title = nullptr;
        QLabel *status = nullptr;
        QProgressBar *bar = nullptr;
        QPushButton *button = nullptr;
    };
    static Parts partsOf(YtDlpUpdateDialog *dialog);
    static void dismiss(YtDlpUpdateDialog *dialog, const QString &how);
};

// Finds the title by its object name and takes the remaining label as the status. With more than
// two labels the last one found would win, so a further label in the dialog needs an object name
// and a lookup of its own here.
YtDlpUpdateDialogTest::Parts YtDlpUpdateDialogTest::partsOf(YtDlpUpdateDialog *dialog)
{
    Parts parts;
    parts.title = dialog->findChild<QLabel *>(QStringLiteral("titleLabel"));
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label != parts.title)
            parts.status = label;
    }
    parts.bar = dialog->findChild<QProgressBar *>();
    parts.button = dialog->findChild<QPushButton *>();
    return parts;
}

// Takes the names used in the "how" columns. The button is looked up at the moment of the click,
// and it is the same widget whether it currently reads Cancel or Close.
void YtDlpUpdateDialogTest::dismiss(YtDlpUpdateDialog *dialog, const QString &how)
{
    if (how == QLatin1String("button"))
        QTest::mouseClick(partsOf(dialog).button, Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == QLatin1String("window close"))
        dialog->close();
    else
        QFAIL("unknown way to dismiss");
}

void YtDlpUpdateDialogTest::initialState()
{
    QWidget parent;
    // The parent on the stack owns the dialog and deletes it when the test ends, also when a check
    // returns early.
    auto *dialog = new YtDlpUpdateDialog(&parent);
    // What the window gets, constructing it with its parent alone.
    QCOMPARE(dialog->closeDelayMs(), 1200);
    const Parts parts = partsOf(dialog);
    QVERIFY(parts.title && parts.status && parts.bar && parts.button);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("yt-dlp Update"));
    QVERIFY(!dialog->isModal());
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(dialog->minimumSize(), QSize(460, 210));
    QCOMPARE(dialog->maximumSize(), QSize(460, 210));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    QCOMPARE(parts.title->text(), QStringLiteral("Updating..."));
    QCOMPARE(parts.status->text(), QStringLiteral("Preparing update..."));
    QVERIFY(parts.status->wordWrap());
    QCOMPARE(parts.bar->minimum(), 0);
    QCOMPARE(parts.bar->maximum(), 100);
    QCOMPARE(parts.bar->value(), 0);
    QVERIFY(parts.bar->isTextVisible());
    QCOMPARE(parts.button->text(), QStringLiteral("Cancel"));
    QCOMPARE(parts.button->minimumSize(), QSize(120, 40));
    QCOMPARE(parts.button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(parts.button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    auto *layout = qobject_cast<QVBoxLayout *>(dialog->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(24, 20, 24, 18));
    QCOMPARE(layout->spacing(), 12);
    QCOMPARE(layout->count(), 4);
    QCOMPARE(layout->itemAt(0)->widget(), parts.title);
    QCOMPARE(layout->itemAt(1)->widget(), parts.status);
    QCOMPARE(layout->itemAt(2)->widget(), parts.bar);
    auto *row = qobject_cast<QHBoxLayout *>(layout->itemAt(3)->layout());
    QVERIFY(row);
    QCOMPARE(row->count(), 2);
    QVERIFY(row->itemAt(0)->spacerItem());
    QCOMPARE(row->itemAt(1)->widget(), parts.button);

    // The style sheet's selectors reach the labels they are meant for.
    dialog->ensurePolished();
    parts.title->ensurePolished();
    parts.status->ensurePolished();
    QCOMPARE(parts.title->font().pixelSize(), 18);
    QCOMPARE(parts.title->font().weight(), QFont::Bold);
    QCOMPARE(parts.status->font().pixelSize(), 13);
}

// Values outside 0 to 100 are clamped before they are shown: -3 becomes 0 and 150 becomes 100. The
// status text has to carry the clamped number too, so the last row expects "100%" and not "150%".
void YtDlpUpdateDialogTest::setProgress_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("shown");
    QTest::newRow("negative") << -3 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("middle") << 57 << 57;
    QTest::newRow("full") << 100 << 100;
    QTest::newRow("over") << 150 << 100;
}

void YtDlpUpdateDialogTest::setProgress()
{
    QFETCH(int, percent);
    QFETCH(int, shown);
    YtDlpUpdateDialog dialog;
    // This dialog lives on the stack, so it must never delete itself on close.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    const Parts parts = partsOf(&dialog);
    // Moves the bar away from its initial 0 first. Otherwise the rows that expect 0 would also
    // pass if the second call did nothing.
    dialog.setProgress(42);
    dialog.setProgress(percent);
    QCOMPARE(parts.bar->value(), shown);
    QCOMPARE(parts.status->text(), QStringLiteral("Downloading update... %1%").arg(shown));
}

// The bar jumps to 100 on success and stays at the 30 set by the test on failure. The argument of
// a success is a version, which the status text does not show; the argument of a failure is the
// error text.
void YtDlpUpdateDialogTest::outcome_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("bar");
    QTest::newRow("finished") << true << QStringLiteral("2025.01.01")
                              << QStringLiteral(
                                     "The program has been updated to the latest version.")
                              << 100;
    // This is the text that the updater sends with updateFailed after cancelUpdate(). It gets a
    // sentence of its own instead of the "Update failed: " prefix, so both sides have to keep the
    // same wording.
    QTest::newRow("canceled") << false << QStringLiteral("Update canceled")
                              << QStringLiteral("Update canceled.") << 30;
    QTest::newRow("file in use") << false
                                 << QStringLiteral("File in use, will apply on next launch")
                                 << QStringLiteral(
                                        "Update failed: File in use, will apply on next launch")
                                 << 30;
    // One extra full stop is enough to make this an ordinary error, because the cancel text is
    // matched whole and not by its beginning.
    QTest::newRow("cancel text not exact")
        << false << QStringLiteral("Update canceled.")
        << QStringLiteral("Update failed: Update canceled.") << 30;
    QTest::newRow("empty error") << false << QString() << QStringLiteral("Update failed: ") << 30;
}

void YtDlpUpdateDialogTest::outcome()
{
    QFETCH(bool, success);
    QFETCH(QString, argument);
    QFETCH(QString, status);
    QFETCH(int, bar);
    QPointer<YtDlpUpdateDialog> dialog = new YtDlpUpdateDialog;
    // Nothing closes the dialog in this test, so its deletion on close does not happen and the
    // unique_ptr has to free it.
    std::unique_ptr<YtDlpUpdateDialog> owner(dialog);
    QSignalSpy cancels(dialog.data(), &YtDlpUpdateDialog::cancelRequested);
    dialog->show();
    const Parts parts = partsOf(dialog);
    dialog->setProgress(30);

    if (success)
        dialog->onFinished(argument);
    else
        dialog->onFailed(argument);
    QCOMPARE(parts.status->text(), status);
    QCOMPARE(parts.bar->value(), bar);
    QCOMPARE(parts.button->text(), QStringLiteral("Close"));
    QVERIFY(parts.button->isEnabled());
    // Even after a success the dialog is still up at this point, since it closes only after its
    // delay.
    QVERIFY(dialog->isVisible());
    QCOMPARE(cancels.count(), 0);
}

void YtDlpUpdateDialogTest::dismissWhileRunning_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << QStringLiteral("button");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("window close") << QStringLiteral("window close");
}

void YtDlpUpdateDialogTest::dismissWhileRunning()
{
    QFETCH(QString, how);
    // No owner is needed here: closing the dialog schedules its deletion, and a second owner would
    // delete it twice.
    QPointer<YtDlpUpdateDialog> dialog = new YtDlpUpdateDialog;
    QSignalSpy cancels(dialog.data(), &YtDlpUpdateDialog::cancelRequested);
    QSignalSpy results(dialog.data(), &QDialog::finished);
    dialog->show();
    // Input is sent only once the window is really on screen, so the click or key press meets a
    // dialog in its normal shown state.
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 30000));

    dismiss(dialog, how);
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(results.count(), 1);
    // All three ways out of a running update end as Rejected, the Cancel button included.
    QCOMPARE(results.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    dialog->reject(); // a second reject before the deferred deletion asks nothing more
    QCOMPARE(cancels.count(), 1);
    // The deletion is deferred to the event loop, which this wait keeps running until the QPointer
    // turns null.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
}

// Once there is an outcome the same button means Close and gives Accepted, while Escape and
// closing the window still give Rejected. None of these may send a cancel request, because no
// update is running any more.
void YtDlpUpdateDialogTest::dismissAfterOutcome_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("failed, Close button")
        << false << QStringLiteral("button") << int(QDialog::Accepted);
    QTest::newRow("failed, Escape") << false << QStringLiteral("escape") << int(QDialog::Rejected);
    QTest::newRow("failed, window close")
        << false << QStringLiteral("window close") << int(QDialog::Rejected);
    QTest::newRow("finished, Close button")
        << true << QStringLiteral("button") << int(QDialog::Accepted);
    QTest::newRow("finished, Escape") << true << QStringLiteral("escape") << int(QDialog::Rejected);
}

void YtDlpUpdateDialogTest::dismissAfterOutcome()
{
    QFETCH(bool, success);
    QFETCH(QString, how);
    QFETCH(int, result);
    QPointer<YtDlpUpdateDialog> dialog = new YtDlpUpdateDialog;
    QSignalSpy cancels(dialog.data(), &YtDlpUpdateDialog::cancelRequested);
    QSignalSpy results(dialog.data(), &QDialog::finished);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 30000));
    if (success)
        dialog->onFinished(QStringLiteral("2025.01.01"));
    else
        dialog->onFailed(QStringLiteral("Download stalled"));

    dismiss(dialog, how);
    QCOMPARE(cancels.count(), 0);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().first().toInt(), result);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
}

void YtDlpUpdateDialogTest::closesItselfAfterSuccess()
{
    // A delay of 300 ms replaces the default 1200 ms, so the test can wait for the dialog to close
    // by itself.
    QPointer<YtDlpUpdateDialog> dialog = new YtDlpUpdateDialog(300, nullptr);
    QSignalSpy cancels(dialog.data(), &YtDlpUpdateDialog::cancelRequested);
    QSignalSpy results(dialog.data(), &QDialog::finished);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 30000));

    QElapsedTimer clock;
    // Started before onFinished(), so the measured time covers the whole delay. The lower bound
    // used below is 95 % of 300 ms, which is 285 ms.
    clock.start();
    dialog->onFinished(QStringLiteral("2025.01.01"));
    QVERIFY(dialog->isVisible()); // the success text is shown first ...
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, 30000);
    // ... for the whole delay (a timer may fire up to 5 % early).
    QVERIFY2(clock.elapsed() >= 285, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(results.first().first().toInt(), int(QDialog::Accepted));
    QCOMPARE(cancels.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included here, after the full class definition.
SONORIFT_TEST_MAIN(YtDlpUpdateDialogTest)
#include "tst_ytdlpupdatedialog.moc"
