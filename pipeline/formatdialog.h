/*
 * Declares a dialog that hands the user's choice back as two strings, one for the format and one
 * for the quality.
 */
#pragma once

#include <QDialog>
#include <QString>

// Forward declarations are enough because the class holds only pointers to these widgets.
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
    void applyLosslessRule(QAbstractButton *button);

    // The pointers start null, so nothing may use them before they are assigned.
    QButtonGroup *formatGroup = nullptr;
    QComboBox *qualityCombo = nullptr;
    QRadioButton *mp3Radio = nullptr;
    QRadioButton *flacRadio = nullptr;
    QRadioButton *aacRadio = nullptr;
    QRadioButton *m4aRadio = nullptr;
    QRadioButton *wavRadio = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
