/*
 * Builds SettingsDialog objects and checks them from the outside: the fixed form, the range of the
 * spin box, what each way of closing reports, the translated texts and the button colours. Child
 * widgets are reached by object name through findChild, so those names are part of what the tests
 * hold fixed. Values go in through the constructor or as simulated key presses, and come back
 * through maxConcurrent, the maxConcurrentChanged signal and QDialog::finished.
 */
#include "pipeline/settingsdialog.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTranslator>

namespace {

// Puts ~ in front of texts looked up in the SettingsDialog context, so a text that skips
// translation or uses another context shows up unmarked.
class MarkingCatalogue : public QTranslator
{
public:
    // installTranslator returns false for an empty translator, and the base class counts as empty
    // until a catalogue is loaded.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means no translation here, so Qt falls back to the source text.
        if (qstrcmp(context, "SettingsDialog") != 0)
            return {};
        return QString::fromUtf8(sourceText).prepend("~");
    }
};

QSpinBox *spinBox(const SettingsDialog &dialog)
{
    return dialog.findChild<QSpinBox *>("spinBox");
}

// Drops the markup of rich text, so the tests can compare the words alone.
QString plainText(const QLabel *label)
{
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

} // namespace

// Qt Test fills a table from each slot ending in _data and runs the slot of the same name once a
// row. Dialogs are built inside the slots, so no row sees the edits of another.
class SettingsDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form_data();
    void form();
    void openingLimit_data();
    void openingLimit();
    void steppingStaysInRange_data();
    void steppingStaysInRange();
    void finishing_data();
    void finishing();
    void textsUseTheDialogContext();
    void cancelIsStyledApart();
};

void SettingsDialogTest::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    // Compared for QLabel rows only; the others leave it empty.
    QTest::addColumn<QString>("text");

    QTest::newRow("icon") << "labelIcon"
                          << "QLabel" << QRect(190, 10, 51, 51) << "⚙️";
    QTest::newRow("title") << "labelTitle"
                           << "QLabel" << QRect(40, 60, 370, 35) << "Download Settings";
    QTest::newRow("description") << "labelDescription"
                                 << "QLabel" << QRect(40, 100, 370, 25)
                                 << "Configure the maximum number of concurrent downloads";
    QTest::newRow("label") << "label"
                           << "QLabel" << QRect(50, 140, 190, 30) << "⚡ Maximum Downloads:";
    QTest::newRow("spin box") << "spinBox"
                              << "QSpinBox" << QRect(260, 137, 110, 36) << "";
    QTest::newRow("line") << "lineBottom"
                          << "QFrame" << QRect(40, 210, 370, 2) << "";
    QTest::newRow("buttons") << "buttonBox"
                             << "QDialogButtonBox" << QRect(200, 230, 230, 35) << "";
}

void SettingsDialogTest::form()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    SettingsDialog dialog(3);
    QCOMPARE(dialog.objectName(), "SettingsDialog");
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), QSize(450, 280));
    QCOMPARE(dialog.maximumSize(), QSize(450, 280));
    QCOMPARE(dialog.windowTitle(), "Settings");

    auto *widget = dialog.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className);
    QCOMPARE(widget->geometry(), geometry);
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(plainText(label), text);
}

void SettingsDialogTest::openingLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("shown");

    QTest::newRow("default") << 3 << 3;
    QTest::newRow("lowest") << 1 << 1;
    QTest::newRow("highest") << 10 << 10;
    // Limits outside 1 to 10 are pulled to the nearer end: 0 and -4 open as 1, 11 opens as 10.
    QTest::newRow("zero clamps") << 0 << 1;
    QTest::newRow("negative clamps") << -4 << 1;
    QTest::newRow("eleven clamps") << 11 << 10;
}

void SettingsDialogTest::openingLimit()
{
    QFETCH(int, limit);
    QFETCH(int, shown);

    SettingsDialog dialog(limit);
    QCOMPARE(spinBox(dialog)->value(), shown);
    QCOMPARE(dialog.maxConcurrent(), shown);
}

void SettingsDialogTest::steppingStaysInRange_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("shown");

    QTest::newRow("up to five") << 3 << int(Qt::Key_Up) << 2 << 5;
    QTest::newRow("not above ten") << 8 << int(Qt::Key_Up) << 4 << 10;
    QTest::newRow("not below one") << 2 << int(Qt::Key_Down) << 3 << 1;
    // Page Up moves a spin box by ten steps, so 3 would reach 13 and is held at 10.
    QTest::newRow("page up stops at ten") << 3 << int(Qt::Key_PageUp) << 1 << 10;
}

void SettingsDialogTest::steppingStaysInRange()
{
    QFETCH(int, limit);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, shown);

    SettingsDialog dialog(limit);
    // The events go straight to the spin box, so the dialog need not be shown here.
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(spinBox(dialog), Qt::Key(key));
    QCOMPARE(dialog.maxConcurrent(), shown);
}

void SettingsDialogTest::finishing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("announced");

    QTest::newRow("ok") << "ok" << int(QDialog::Accepted) << QList<int>{5};
    QTest::newRow("cancel") << "cancel" << int(QDialog::Rejected) << QList<int>{};
    QTest::newRow("escape") << "escape" << int(QDialog::Rejected) << QList<int>{};
    QTest::newRow("close window") << "close" << int(QDialog::Rejected) << QList<int>{};
}

void SettingsDialogTest::finishing()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(QList<int>, announced);

    SettingsDialog dialog(3);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QList<int> values;
    bool openWhenAnnounced = false;
    connect(&dialog, &SettingsDialog::maxConcurrentChanged, this, [&](int value) {
        values.append(value);
        // Runs during the emission, so it records whether the dialog was still visible at that
        // moment.
        openWhenAnnounced = dialog.isVisible();
    });
    QSignalSpy finished(&dialog, &QDialog::finished);

    // Both presses happen in each row, taking 3 to 5, so the rejecting rows have an edit that must
    // stay unannounced.
    QTest::keyClick(spinBox(dialog), Qt::Key_Up);
    QTest::keyClick(spinBox(dialog), Qt::Key_Up);
    auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    if (action == "ok")
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    else if (action == "cancel")
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    else if (action == "escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.constFirst().constFirst().toInt(), result);
    QCOMPARE(values, announced);
    if (!values.isEmpty())
        QVERIFY2(openWhenAnnounced, "the new limit is announced before the dialog closes");
    // maxConcurrent follows the spin box and gives 5 even after a rejection; only the signal or
    // the result tells whether the user confirmed.
    QCOMPARE(dialog.maxConcurrent(), 5);
}

void SettingsDialogTest::textsUseTheDialogContext()
{
    MarkingCatalogue catalogue;
    QVERIFY(QCoreApplication::installTranslator(&catalogue));
    // The texts are looked up during construction, so the dialog has to be built while the
    // catalogue is installed.
    SettingsDialog dialog(3);
    QCoreApplication::removeTranslator(&catalogue);

    QCOMPARE(dialog.windowTitle(), "~Settings");
    auto *title = dialog.findChild<QLabel *>("labelTitle");
    QCOMPARE(plainText(title), "~Download Settings");
    // plainText removes the font size, so it is looked for in the raw text.
    QVERIFY2(title->text().contains("font-size:14pt"), qPrintable(title->text()));
    QCOMPARE(plainText(dialog.findChild<QLabel *>("labelDescription")),
             "~Configure the maximum number of concurrent downloads");
    QCOMPARE(plainText(dialog.findChild<QLabel *>("label")), "~⚡ Maximum Downloads:");
}

void SettingsDialogTest::cancelIsStyledApart()
{
    SettingsDialog dialog(3);
    // Colours from a style sheet reach a widget's palette when it is polished, which showing the
    // dialog brings about.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    const auto textColour = [buttons](QDialogButtonBox::StandardButton which) {
        return buttons->button(which)->palette().color(QPalette::ButtonText);
    };
    QCOMPARE(textColour(QDialogButtonBox::Ok), QColor(Qt::white));
    QCOMPARE(textColour(QDialogButtonBox::Cancel), QColor(0x66, 0x7e, 0xea));
}

SONORIFT_TEST_MAIN(SettingsDialogTest)
#include "tst_settingsdialog.moc"
