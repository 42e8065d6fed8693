#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QTimer;
class QWidget;

// Answers modal dialogs and message boxes that the code under test opens with exec().
// Queued actions go, in order, one to each modal widget that becomes active; an action
// must end its modal (click a button, QDialog::done) and may open nested modals first.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *modal)>;

    struct Seen
    {
        QString className;
        QString title;
        QString text; // message boxes only
        QString informativeText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool expected = true; // false: no action was queued, it was rejected
    };

    explicit ModalAnswerer(QObject *parent = nullptr);

    void answer(Action action);
    // Clicks this button of the next modal, which must be a QMessageBox.
    void answerMessageBox(QMessageBox::StandardButton button);
    void acceptDialog();
    void rejectDialog();

    // A modal left waiting this long, with no action queued for it or still open after
    // its action returned, is closed (0: left alone), so the test fails instead of
    // hanging. Default 3000 ms.
    void setUnexpectedTimeout(int milliseconds);

    QList<Seen> seen() const;
    QStringList seenTitles() const;
    QStringList seenTexts() const;
    QStringList unexpectedTitles() const;
    // What went wrong: wrong kind of modal, missing button, modal left open by its action.
    QStringList failures() const;
    int answeredCount() const;
    int pendingCount() const;
    bool allAnswered() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();
    void dispatch(QWidget *modal, Action action);
    void run(QPointer<QWidget> modal, Action action);
    static QWidget *currentModal();
    static Seen describe(QWidget *modal);
    static void dismiss(QWidget *modal);

    QTimer *m_timer;
    std::deque<Action> m_pending;
    int m_running = 0;
    int m_answered = 0;
    int m_unexpectedTimeout = 3000;
    QPointer<QWidget> m_handled; // the modal most recently given an action
    QPointer<QWidget> m_waiting; // a modal that nothing has closed yet
    QElapsedTimer m_waitClock;
    QList<Seen> m_seen;
    QStringList m_failures;
};
