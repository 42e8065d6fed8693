/*
 * Operates a real FormatDialog through its widgets and checks the format and quality codes it
 * reports, the result of each way to close it and the translation context of its texts. Widgets
 * are found by object name or, for the radio buttons, by visible text, so renaming either breaks
 * the lookups. Tables of rows feed most tests, and each row builds its own dialog, so no selection
 * carries over. The translation test alone installs a translator, and only while its dialog is
 * being constructed.
 */
#include "pipeline/formatdialog.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

namespace {

// Marks every text of the FormatDialog context, so untranslated ones stand out.
class MarkingCatalogue : public QTranslator
{
public:
    // No catalogue file is loaded, so the base class would report itself empty and
    // installTranslator() would return false, failing the check in the test.
    bool isEmpty() const override { return false; }

    // A null string for other contexts tells Qt to look further and finally use the source text,
    // so only this dialog's texts get the mark: "Start" becomes "~Start". The source is decoded as
    // UTF-8 because the title contains an emoji.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "FormatDialog") != 0)
            return {};
        return QString::fromUtf8(sourceText).prepend("~");
    }
};

// Compares the whole text exactly and returns null when no button matches, so callers check the
// result before clicking.
QRadioButton *radio(const FormatDialog &dialog, const QString &text)
{
    const auto radios = dialog.findChildren<QRadioButton *>();
    for (QRadioButton *button : radios) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QComboBox *qualityCombo(const FormatDialog &dialog)
{
    return dialog.findChild<QComboBox *>("qualityCombo");
}

} // namespace

class FormatDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userClicks_data();
    void userClicks();
    void qualityItems_data();
    void qualityItems();
    void finishing_data();
    void finishing();
    void textsUseTheDialogContext();
};

void FormatDialogTest::userClicks_data()
{
    QTest::addColumn<int>("chosenQuality"); // -1: left as opened
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<bool>("qualityEnabled");

    QTest::newRow("start at once") << -1 << QStringList{} << "mp3"
                                   << "0" << true;
    // Index 2 alone would report "4". Clicking FLAC moves the selection back to index 0 and
    // disables the box, hence "0" and false.
    QTest::newRow("flac resets") << 2 << QStringList{"FLAC"} << "flac"
                                 << "0" << false;
    QTest::newRow("wav after standard") << 3 << QStringList{"WAV"} << "wav"
                                        << "0" << false;
    // The reset is lasting: AAC enables the box again, but the earlier index 1 does not return, so
    // the code is "0" and not "2".
    QTest::newRow("flac then aac") << 1 << QStringList{"FLAC", "AAC"} << "aac"
                                   << "0" << true;
    QTest::newRow("wav then m4a") << 3 << QStringList{"WAV", "M4A"} << "m4a"
                                  << "0" << true;
    // Switching between formats that keep the box enabled leaves the choice alone: index 2 still
    // reports "4".
    QTest::newRow("aac keeps medium") << 2 << QStringList{"AAC"} << "aac"
                                      << "4" << true;
    QTest::newRow("m4a keeps standard") << 3 << QStringList{"M4A"} << "m4a"
                                        << "6" << true;
    QTest::newRow("mp3 keeps high") << 1 << QStringList{"AAC", "MP3"} << "mp3"
                                    << "2" << true;
}

void FormatDialogTest::userClicks()
{
    QFETCH(int, chosenQuality);
    QFETCH(QStringList, clicks);
    QFETCH(QString, format);
    QFETCH(QString, quality);
    QFETCH(bool, qualityEnabled);

    FormatDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QComboBox *combo = qualityCombo(dialog);
    QVERIFY(combo);
    QVERIFY(combo->isEnabled());
    if (chosenQuality >= 0)
        combo->setCurrentIndex(chosenQuality);
    for (const QString &text : clicks) {
        QRadioButton *button = radio(dialog, text);
        QVERIFY2(button, qPrintable(text));
        // A real mouse click needs the dialog shown. The check after it catches a click that did
        // not reach the button.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
    }
    QCOMPARE(combo->isEnabled(), qualityEnabled);
    if (!qualityEnabled)
        QCOMPARE(combo->currentText(), "Best (320 kbps)");

    // Created before the click, since finished() is emitted while the click is handled and a later
    // spy would miss it.
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(dialog.findChild<QPushButton *>("okButton"), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.constFirst().constFirst().toInt(), int(QDialog::Accepted));
    // The caller reads the choice after the dialog has closed.
    QCOMPARE(dialog.selectedFormat(), format);
    QCOMPARE(dialog.selectedQuality(), quality);
}

void FormatDialogTest::qualityItems_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");

    QTest::newRow("best") << 0 << "Best (320 kbps)"
                          << "0";
    QTest::newRow("high") << 1 << "High (256 kbps)"
                          << "2";
    QTest::newRow("medium") << 2 << "Medium (192 kbps)"
                            << "4";
    QTest::newRow("standard") << 3 << "Standard (128 kbps)"
                              << "6";
}

// The dialog is never shown, as the selection works without a window. The fixed count of 4 makes
// an added or removed quality fail here until the table is updated.
void FormatDialogTest::qualityItems()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, code);

    FormatDialog dialog;
    QComboBox *combo = qualityCombo(dialog);
    QVERIFY(combo);
    QCOMPARE(combo->count(), 4);
    combo->setCurrentIndex(index);
    QCOMPARE(combo->currentText(), text);
    QCOMPARE(dialog.selectedQuality(), code);
}

// For the two buttons the action is also the object name used to find them; the other words select
// a key press or a call to close().
void FormatDialogTest::finishing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    QTest::newRow("start") << "okButton" << int(QDialog::Accepted);
    QTest::newRow("return presses start") << "return" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "cancelButton" << int(QDialog::Rejected);
    QTest::newRow("escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("close window") << "close" << int(QDialog::Rejected);
}

void FormatDialogTest::finishing()
{
    QFETCH(QString, action);
    QFETCH(int, result);

    FormatDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    if (action == "return")
        QTest::keyClick(&dialog, Qt::Key_Return);
    else if (action == "escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (action == "close")
        dialog.close();
    else
        QTest::mouseClick(dialog.findChild<QPushButton *>(action), Qt::LeftButton);

    // Exactly one signal is required, so a way of closing that reported its result twice would
    // fail too.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.constFirst().constFirst().toInt(), result);
    QVERIFY(!dialog.isVisible());
}

void FormatDialogTest::textsUseTheDialogContext()
{
    // Installed before the dialog is constructed, because that is when the checked texts are
    // fetched. Removing it right afterwards keeps the mark out of later dialogs, while this one
    // retains the texts it already has.
    MarkingCatalogue catalogue;
    QVERIFY(QCoreApplication::installTranslator(&catalogue));
    FormatDialog dialog;
    QCoreApplication::removeTranslator(&catalogue);

    QCOMPARE(dialog.windowTitle(), "~Output Settings");
    QCOMPARE(dialog.findChild<QLabel *>("dialogTitle")->text(), "~🎵 Output Format");
    QCOMPARE(dialog.findChild<QLabel *>("formatDesc")->text(), "~Most compatible");
    QCOMPARE(qualityCombo(dialog)->itemText(3), "~Standard (128 kbps)");
    QCOMPARE(dialog.findChild<QPushButton *>("okButton")->text(), "~Start");
    // Format names stay as they are in every language.
    QVERIFY(radio(dialog, "FLAC"));
}

SONORIFT_TEST_MAIN(FormatDialogTest)
#include "tst_formatdialog.moc"
