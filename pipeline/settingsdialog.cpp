/*
 * Builds a fixed-size dialog with one number field and passes the chosen number on when the user
 * confirms. The constructor creates and places the widgets by hand, names them for the style
 * sheet, applies that sheet, and only then fills in texts and the current value. OK goes through
 * accept(), which emits the new limit before closing; Cancel closes without a signal. The spin box
 * is the only place the value is held, so the getter and the signal both read it there.
 */
#include "pipeline/settingsdialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The spin box enforces these bounds, so no value outside them can leave the dialog.
constexpr int kMinLimit = 1;
constexpr int kMaxLimit = 10;

// The chevrons are border triangles (style sheets take no inline images). Their sides are
// almost transparent: fully transparent sides, or sides of the arrow's colour, square them off.
constexpr char kStyle[] = R"(
QDialog { background-color: #ffffff; border-radius: 16px; }
QLabel#labelTitle { color: #1a1a1a; font-size: 20pt; font-weight: 700;
    background: transparent; }
QLabel#labelDescription { color: #6b7280; font-size: 9pt; background: transparent; }
QLabel#label { color: #374151; font-size: 11pt; font-weight: 600; background: transparent; }
QSpinBox#spinBox { background-color: #f9fafb; border: 2px solid #e5e7eb; border-radius: 10px;
    padding: 10px 15px; font-size: 12pt; color: #1f2937; font-weight: 600; }
QSpinBox#spinBox:hover { border: 2px solid #9ca3af; background-color: #ffffff; }
QSpinBox#spinBox:focus { border: 2px solid #667eea; background-color: #ffffff; }
QSpinBox#spinBox::up-button, QSpinBox#spinBox::down-button { background-color: #667eea;
    border: none; border-radius: 4px; width: 20px; }
QSpinBox#spinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; }
QSpinBox#spinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; }
QSpinBox#spinBox::up-button:hover, QSpinBox#spinBox::down-button:hover {
    background-color: #5568d3; }
QSpinBox#spinBox::up-arrow { image: none; width: 0; height: 0;
    border-left: 4px solid rgba(102, 126, 234, 1); border-right: 4px solid rgba(102, 126, 234, 1);
    border-bottom: 5px solid #ffffff; }
QSpinBox#spinBox::down-arrow { image: none; width: 0; height: 0;
    border-left: 4px solid rgba(102, 126, 234, 1); border-right: 4px solid rgba(102, 126, 234, 1);
    border-top: 5px solid #ffffff; }
QFrame#lineBottom { background-color: #e5e7eb; color: #e5e7eb; border: none; }
QPushButton { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #667eea,
    stop: 1 #764ba2); color: #ffffff; font-size: 10pt; font-weight: 600; border: none;
    border-radius: 8px; padding: 8px 20px; min-width: 70px; }
QPushButton:hover { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #5568d3,
    stop: 1 #6b3fa0); }
QPushButton:pressed { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #4c5cbc,
    stop: 1 #5f3a8e); }
QDialogButtonBox QPushButton[secondary="true"] { background: transparent; color: #667eea;
    border: 2px solid #667eea; }
QDialogButtonBox QPushButton[secondary="true"]:hover {
    background: rgba(102, 126, 234, 0.08); color: #5568d3; border-color: #5568d3; }
QDialogButtonBox QPushButton[secondary="true"]:pressed {
    background: rgba(102, 126, 234, 0.15); }
)";

// Rich text the way the form designer writes it: one paragraph, one sized span.
QString sizedText(const QString &text, int points)
{
    // Escaping makes a text like "A & B" show as written instead of being read as markup. The text
    // is filled in after the size, so a "%1" inside a translation is not replaced by the number.
    // The size in the span wins over the style sheet: the title shows at 14pt although its rule
    // says 20pt.
    return QStringLiteral("<html><head/><body><p><span style=\" font-size:%1pt;\">%2</span></p>"
                          "</body></html>")
        .arg(points)
        .arg(text.toHtmlEscaped());
}

} // namespace

// The widgets are children of the dialog and are deleted by it; m_ui only holds pointers to them.
// There is no layout, so a new or larger widget needs its coordinates worked out by hand.
SettingsDialog::SettingsDialog(int currentLimit, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Form>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SettingsDialog"));
    // Equal minimum and maximum sizes keep the user from resizing the dialog, whose widgets would
    // not move along.
    resize(450, 280);
    setMinimumSize(450, 280);
    setMaximumSize(450, 280);

    m_ui->labelIcon = new QLabel(this);
    // The object names are part of the styling: the sheet selects widgets by them, as in
    // "QLabel#labelTitle", so a renamed widget loses its look without any error.
    m_ui->labelIcon->setObjectName(QStringLiteral("labelIcon"));
    m_ui->labelIcon->setGeometry(190, 10, 51, 51);
    m_ui->labelTitle = new QLabel(this);
    m_ui->labelTitle->setObjectName(QStringLiteral("labelTitle"));
    m_ui->labelTitle->setGeometry(40, 60, 370, 35);
    m_ui->labelDescription = new QLabel(this);
    m_ui->labelDescription->setObjectName(QStringLiteral("labelDescription"));
    m_ui->labelDescription->setGeometry(40, 100, 370, 25);
    m_ui->label = new QLabel(this);
    m_ui->label->setObjectName(QStringLiteral("label"));
    m_ui->label->setGeometry(50, 140, 190, 30);
    m_ui->label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ui->spinBox = new QSpinBox(this);
    m_ui->spinBox->setObjectName(QStringLiteral("spinBox"));
    // Lines up with the label to its left: both are centred on y = 155 (140 + 30 / 2 and 137 + 36
    // / 2), with a gap of 20 px between 240 and 260.
    m_ui->spinBox->setGeometry(260, 137, 110, 36);
    m_ui->spinBox->setRange(kMinLimit, kMaxLimit);
    // Only a starting value; the constructor replaces it with currentLimit further down.
    m_ui->spinBox->setValue(3);
    m_ui->lineBottom = new QFrame(this);
    m_ui->lineBottom->setObjectName(QStringLiteral("lineBottom"));
    m_ui->lineBottom->setGeometry(40, 210, 370, 2);
    m_ui->lineBottom->setFrameShape(QFrame::HLine);
    m_ui->lineBottom->setFrameShadow(QFrame::Sunken);
    m_ui->buttonBox = new QDialogButtonBox(this);
    m_ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_ui->buttonBox->setGeometry(200, 230, 230, 35);
    m_ui->buttonBox->setOrientation(Qt::Horizontal);
    // Cancel has to stay in this set: the code below looks the button up and uses the pointer
    // without a check.
    m_ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ui->buttonBox->setCenterButtons(false);
    // Some platform themes put icons on standard buttons; in the 230 px box they leave no
    // room for longer translations such as "Abbrechen".
    for (QAbstractButton *button : m_ui->buttonBox->buttons())
        button->setIcon(QIcon());
    // Lets the style sheet tell Cancel apart wherever the platform places it.
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setProperty("secondary", true);
    // Only now: the button box polishes its buttons while laying them out, and a property
    // selector is matched at polish time.
    setStyleSheet(QLatin1String(kStyle));

    setWindowTitle(tr("Settings"));
    m_ui->labelIcon->setText(sizedText(QStringLiteral("⚙️"), 36));
    m_ui->labelTitle->setText(sizedText(tr("Download Settings"), 14));
    // Plain text, unlike its neighbours, so the 9pt from the style sheet applies.
    m_ui->labelDescription->setText(tr("Configure the maximum number of concurrent downloads"));
    m_ui->label->setText(sizedText(tr("⚡ Maximum Downloads:"), 10));

    // Removes the "?" button from the title bar. Changing window flags hides a visible window, so
    // this belongs here, before the dialog is shown.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The range has to be set before the value, because clamping uses the range in force at that
    // moment: a currentLimit of 0 becomes 1 and 25 becomes 10.
    m_ui->spinBox->setRange(kMinLimit, kMaxLimit);
    m_ui->spinBox->setValue(currentLimit); // clamps to the range

    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SettingsDialog::~SettingsDialog() = default;

// Returns what the field shows, even after Cancel, so a caller must check the dialog's result
// before using it.
int SettingsDialog::maxConcurrent() const
{
    return m_ui->spinBox->value();
}

// Emits even when the number was not changed. The signal goes out before the base class closes the
// dialog, so directly connected slots have run by the time exec() returns.
void SettingsDialog::accept()
{
    Q_EMIT maxConcurrentChanged(m_ui->spinBox->value());
    QDialog::accept();
}
