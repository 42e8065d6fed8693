/*
 * Declares a dialog whose two getters report the current choice; they are meant to be read after
 * it is accepted.
 */
#pragma once

#include <QDialog>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;

// Asks once per batch for the output format and, for lossy formats, the quality.
class FormatDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FormatDialog(QWidget *parent = nullptr);
    ~FormatDialog() override;

    QString selectedFormat() const;
    QString selectedQuality() const;

private:
    // Enables or resets the quality list to suit the clicked format.
    void applyLosslessRule(QAbstractButton *button);

    // Button ids are indexes into the format table in the source file.
    QButtonGroup *m_formatGroup = nullptr;
    // Each item carries the quality string as its data.
    QComboBox *m_qualityCombo = nullptr;
    QRadioButton *m_mp3Radio = nullptr;
    QRadioButton *m_flacRadio = nullptr;
    QRadioButton *m_aacRadio = nullptr;
    QRadioButton *m_m4aRadio = nullptr;
    QRadioButton *m_wavRadio = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
