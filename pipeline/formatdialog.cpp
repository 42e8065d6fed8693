/*
 * Builds a fixed-size modal form of five format buttons and a quality list, and turns the user's
 * choice into the strings the getters return. A format's position in kFormatCodes ties the parts
 * together: it is the grid row, the button's id in the group and the key for looking up the code.
 * Clicking a format also runs applyLosslessRule, which locks the quality for FLAC and WAV. The
 * getters read the widgets directly, so no separate copy of the choice has to be kept in step.
 */
#include "pipeline/formatdialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Row and button-group id are the index into this table.
constexpr std::array kFormatCodes{"mp3", "flac", "aac", "m4a", "wav"};

// These must match the positions of "flac" and "wav" in kFormatCodes. Reordering that table
// without changing them would lock the quality for the wrong formats.
constexpr int kFlacId = 1;
constexpr int kWavId = 4;

// The arrow is a border triangle. Its sides are almost transparent: fully transparent sides,
// or sides of the arrow's colour, square it off.
constexpr char kStyle[] = R"(
QDialog { background-color: #ffffff; }
QLabel#dialogTitle { font-size: 18px; font-weight: bold; color: #333333; padding-bottom: 5px; }
QGroupBox#formatGroupBox { font-size: 13px; font-weight: 600; color: #555555;
    border: 1px solid #e0e0e0; border-radius: 10px; margin-top: 12px; padding-top: 15px; }
QGroupBox#formatGroupBox::title { subcontrol-origin: margin; left: 15px; padding: 0 8px;
    color: #666666; }
QRadioButton { font-size: 13px; font-weight: 600; color: #333333; spacing: 10px;
    padding: 3px 0; min-width: 80px; }
QRadioButton::indicator { width: 14px; height: 14px; border-radius: 9px;
    border: 2px solid #cccccc; background-color: #ffffff; }
QRadioButton::indicator:hover { border-color: #6366f1; }
QRadioButton::indicator:checked { border-color: #6366f1; background-color: #6366f1; }
QLabel#formatDesc { font-size: 12px; color: #888888; padding-left: 10px; }
QLabel#qualityLabel { font-size: 14px; font-weight: 600; color: #555555; }
QComboBox#qualityCombo { font-size: 13px; padding: 8px 12px; border: 1px solid #e0e0e0;
    border-radius: 8px; background-color: #f8f9fa; }
QComboBox#qualityCombo:hover { border-color: #6366f1; }
QComboBox#qualityCombo:disabled { background-color: #f0f0f0; color: #aaaaaa; }
QComboBox#qualityCombo::drop-down { subcontrol-origin: padding; subcontrol-position: center right;
    width: 30px; border: none; }
QComboBox#qualityCombo::down-arrow { image: none; width: 0; height: 0;
    border-left: 5px solid rgba(255, 255, 255, 1); border-right: 5px solid rgba(255, 255, 255, 1);
    border-top: 6px solid #666666; }
QComboBox#qualityCombo QAbstractItemView { background-color: #ffffff; border: 1px solid #e0e0e0;
    border-radius: 8px; selection-background-color: #6366f1; selection-color: #ffffff; }
QPushButton#okButton { background-color: #6366f1; color: #ffffff; font-size: 14px;
    font-weight: 600; border: none; border-radius: 8px; }
QPushButton#okButton:hover { background-color: #5558e3; }
QPushButton#okButton:pressed { background-color: #4f46e5; }
QPushButton#cancelButton { background-color: #f3f4f6; color: #666666; font-size: 14px;
    font-weight: 500; border: 1px solid #e0e0e0; border-radius: 8px; }
QPushButton#cancelButton:hover { background-color: #e5e7eb; border-color: #d0d0d0; }
)";

} // namespace

FormatDialog::FormatDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Output Settings"));
    setFixedSize(420, 500);
    // Removes the "?" button that Windows can place in a dialog's title bar. Changing window flags
    // hides a visible widget, so this belongs here, before the dialog is shown.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(20);
    mainLayout->setContentsMargins(30, 30, 30, 25);

    auto *title = new QLabel(tr("🎵 Output Format"), this);
    // Object names here and below are the hooks for the #name selectors in kStyle; a renamed
    // widget silently loses its styling.
    title->setObjectName(QStringLiteral("dialogTitle"));
    mainLayout->addWidget(title);

    auto *groupBox = new QGroupBox(tr("Audio Format"), this);
    groupBox->setObjectName(QStringLiteral("formatGroupBox"));
    auto *grid = new QGridLayout(groupBox);
    grid->setSpacing(15);
    grid->setContentsMargins(25, 30, 25, 20);

    // Format names are not passed through tr(), unlike the descriptions beside them.
    m_mp3Radio = new QRadioButton(QStringLiteral("MP3"), groupBox);
    m_flacRadio = new QRadioButton(QStringLiteral("FLAC"), groupBox);
    m_aacRadio = new QRadioButton(QStringLiteral("AAC"), groupBox);
    m_m4aRadio = new QRadioButton(QStringLiteral("M4A"), groupBox);
    m_wavRadio = new QRadioButton(QStringLiteral("WAV"), groupBox);
    // The order must follow kFormatCodes. Sharing its size makes a surplus button a compile error,
    // but a missing one still compiles and leaves a null pointer for the loop below.
    const std::array<QRadioButton *, kFormatCodes.size()> radios{
        m_mp3Radio, m_flacRadio, m_aacRadio, m_m4aRadio, m_wavRadio};
    const std::array<QString, kFormatCodes.size()> descriptions{
        tr("Most compatible"), tr("Lossless quality"), tr("Apple devices"), tr("iTunes format"),
        tr("Uncompressed")};

    m_formatGroup = new QButtonGroup(this);
    m_formatGroup->setExclusive(true);
    for (int row = 0; row < int(radios.size()); ++row) {
        auto *description = new QLabel(descriptions[row], groupBox);
        description->setObjectName(QStringLiteral("formatDesc"));
        grid->addWidget(radios[row], row, 0);
        grid->addWidget(description, row, 1);
        // Passing the row as id is what lets checkedId() index kFormatCodes; without it the group
        // would assign negative ids.
        m_formatGroup->addButton(radios[row], row);
    }
    // Spare width goes to the descriptions, so the buttons stay together on the left.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 70);
    grid->setColumnMinimumWidth(1, 120);
    // Gives the dialog a valid answer even if the user clicks no format.
    m_mp3Radio->setChecked(true);
    mainLayout->addWidget(groupBox);

    auto *qualityRow = new QHBoxLayout;
    auto *qualityLabel = new QLabel(tr("Quality:"), this);
    qualityLabel->setObjectName(QStringLiteral("qualityLabel"));
    m_qualityCombo = new QComboBox(this);
    m_qualityCombo->setObjectName(QStringLiteral("qualityCombo"));
    // The second argument is the value selectedQuality() returns, so labels can be translated or
    // reworded freely. Best has to stay first, because applyLosslessRule selects index 0.
    m_qualityCombo->addItem(tr("Best (320 kbps)"), QStringLiteral("0"));
    m_qualityCombo->addItem(tr("High (256 kbps)"), QStringLiteral("2"));
    m_qualityCombo->addItem(tr("Medium (192 kbps)"), QStringLiteral("4"));
    m_qualityCombo->addItem(tr("Standard (128 kbps)"), QStringLiteral("6"));
    m_qualityCombo->setFixedWidth(180);
    m_qualityCombo->setCurrentIndex(0);
    qualityRow->addWidget(qualityLabel);
    qualityRow->addWidget(m_qualityCombo);
    qualityRow->addStretch();
    mainLayout->addLayout(qualityRow);

    // Takes up the spare height, which keeps the buttons at the bottom of the fixed-size window.
    mainLayout->addStretch();

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(15);
    buttonRow->addStretch();
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFixedSize(100, 40);
    m_okButton = new QPushButton(tr("Start"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setFixedSize(100, 40);
    // Pressing Enter in the dialog triggers Start.
    m_okButton->setDefault(true);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addWidget(m_okButton);
    mainLayout->addLayout(buttonRow);

    // The buttons just close the dialog with a result. The widgets live on until the dialog is
    // destroyed, so the caller can read the getters after accept.
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Only user clicks run the rule; the initial check above leaves the quality enabled.
    connect(m_formatGroup, &QButtonGroup::buttonClicked, this, &FormatDialog::applyLosslessRule);

    // Set on the dialog, the sheet also reaches its child widgets, which is why one string can
    // style them all.
    setStyleSheet(QLatin1String(kStyle));
}

FormatDialog::~FormatDialog() = default;

// Maps the checked button's id to its code: with FLAC checked the id is 1 and the result is
// "flac". The group reports -1 when nothing is checked, and that falls back to "mp3".
QString FormatDialog::selectedFormat() const
{
    const int id = m_formatGroup->checkedId();
    if (id < 0 || id >= int(kFormatCodes.size()))
        return QStringLiteral("mp3");
    return QLatin1String(kFormatCodes[id]);
}

// Returns the item's data, not its label: "4" for Medium. After a lossless format is clicked this
// is "0", since the list was moved to its first item.
QString FormatDialog::selectedQuality() const
{
    return m_qualityCombo->currentData().toString();
}

// Runs on every format click and sets the list both ways, so returning to a lossy format enables
// it again. The earlier quality is not restored: choose Medium, click FLAC, then MP3, and the list
// is enabled but shows Best.
void FormatDialog::applyLosslessRule(QAbstractButton *button)
{
    const int id = m_formatGroup->id(button);
    // Lossless output has no bitrate to choose.
    const bool lossless = id == kFlacId || id == kWavId;
    // A disabled list still returns its current data, so it is reset to give lossless formats one
    // fixed value.
    if (lossless)
        m_qualityCombo->setCurrentIndex(0);
    m_qualityCombo->setEnabled(!lossless);
}
