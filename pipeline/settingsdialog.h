#pragma once

#include <QDialog>

#include <memory>

class QDialogButtonBox;
class QFrame;
class QLabel;
class QSpinBox;

// Lets the user set how many downloads run at once (1 to 10).
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(int currentLimit, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // The chosen limit; still readable after the dialog has closed.
    int maxConcurrent() const;

Q_SIGNALS:
    void maxConcurrentChanged(int newValue);

public Q_SLOTS:
    void accept() override;

private:
    // The widgets, named as a designer form would name them.
    struct Form
    {
        QLabel *labelIcon = nullptr;
        QLabel *labelTitle = nullptr;
        QLabel *labelDescription = nullptr;
        QLabel *label = nullptr;
        QSpinBox *spinBox = nullptr;
        QFrame *lineBottom = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };
    std::unique_ptr<Form> m_ui;
};
