/*
 * Polls for a visible modal on a short timer and hands it the oldest queued action. poll() picks
 * the modal and the action, dispatch() marks the modal as handled and posts run(), and run()
 * records the modal and calls the action. A modal that stays open too long goes the same way with
 * an empty action, which only dismisses it. Problems are collected in m_failures for the test to
 * check, since the code under test is blocked in exec() meanwhile.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

constexpr int kPollIntervalMs = 20;

QString describeForFailure(const QWidget *modal)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QLatin1String(modal->metaObject()->className()), modal->windowTitle());
}

} // namespace

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // exec() runs an event loop of its own, in which this timer keeps firing; that is how a modal
    // is reached while its caller is blocked.
    connect(m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer->start(kPollIntervalMs);
}

void ModalAnswerer::answer(Action action)
{
    m_pending.push_back(std::move(action));
}

void ModalAnswerer::answerMessageBox(QMessageBox::StandardButton button)
{
    // The checks run when the modal is up, not when the answer is queued. Both failure paths
    // dismiss the modal, so that the blocked exec() returns.
    answer([this, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            m_failures.append(
                QStringLiteral("expected a message box, got %1").arg(describeForFailure(modal)));
            dismiss(modal);
            return;
        }
        QAbstractButton *target = box->button(button);
        if (!target) {
            m_failures.append(
                QStringLiteral("%1 has no button 0x%2")
                    .arg(describeForFailure(modal), QString::number(uint(button), 16)));
            dismiss(modal);
            return;
        }
        // A click goes through the box's own handling, so its result and clickedButton() are set
        // as for a user.
        target->click();
    });
}

void ModalAnswerer::acceptDialog()
{
    answer([this](QWidget *modal) {
        // A message box is a QDialog too and is accepted here like any other.
        if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->accept();
            return;
        }
        m_failures.append(
            QStringLiteral("expected a dialog, got %1").arg(describeForFailure(modal)));
        dismiss(modal);
    });
}

void ModalAnswerer::rejectDialog()
{
    answer([this](QWidget *modal) {
        // No return after the failure: a dialog and a wrong kind of modal are both dismissed.
        if (!qobject_cast<QDialog *>(modal))
            m_failures.append(
                QStringLiteral("expected a dialog, got %1").arg(describeForFailure(modal)));
        dismiss(modal);
    });
}

void ModalAnswerer::setUnexpectedTimeout(int milliseconds)
{
    m_unexpectedTimeout = milliseconds;
}

QList<ModalAnswerer::Seen> ModalAnswerer::seen() const
{
    return m_seen;
}

QStringList ModalAnswerer::seenTitles() const
{
    QStringList titles;
    for (const Seen &modal : m_seen)
        titles.append(modal.title);
    return titles;
}

QStringList ModalAnswerer::seenTexts() const
{
    QStringList texts;
    for (const Seen &modal : m_seen)
        texts.append(modal.text);
    return texts;
}

QStringList ModalAnswerer::unexpectedTitles() const
{
    QStringList titles;
    // A modal left open by its own action is not listed here but in failures().
    for (const Seen &modal : m_seen) {
        if (!modal.expected)
            titles.append(modal.title);
    }
    return titles;
}

QStringList ModalAnswerer::failures() const
{
    return m_failures;
}

int ModalAnswerer::answeredCount() const
{
    return m_answered;
}

int ModalAnswerer::pendingCount() const
{
    return int(m_pending.size());
}

bool ModalAnswerer::allAnswered() const
{
    // An empty queue is not enough: an action leaves the queue in poll() but counts in m_running
    // until run() has finished with it.
    return m_pending.empty() && m_running == 0;
}

// dispatch() installs this on the modal. Polling alone could miss a modal that is hidden and shown
// again between two polls.
bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog that is hidden and exec()'d again is a new modal for the next action.
    if (event->type() == QEvent::Hide && watched == m_handled)
        m_handled.clear();
    return QObject::eventFilter(watched, event);
}

void ModalAnswerer::poll()
{
    if (m_handled && !m_handled->isVisible())
        m_handled.clear();
    QWidget *modal = currentModal();
    if (!modal) {
        m_waiting.clear();
        return;
    }
    // A nested modal differs from m_handled, so it takes the next action while the outer one is
    // still at work.
    if (modal != m_handled && !m_pending.empty()) {
        m_waiting.clear();
        Action action = std::move(m_pending.front());
        m_pending.pop_front();
        dispatch(modal, std::move(action));
        return;
    }
    if (modal == m_handled && m_running > 0) {
        m_waiting.clear(); // its action is still at work, e.g. inside a nested exec()
        return;
    }

    // The modal waits: nothing is queued for it, or its action left it open.
    if (m_unexpectedTimeout <= 0)
        return;
    // The first poll that finds this modal waiting starts the clock, and later polls compare
    // against it. Another modal starts a new wait.
    if (modal != m_waiting) {
        m_waiting = modal;
        m_waitClock.start();
        return;
    }
    if (m_waitClock.elapsed() < m_unexpectedTimeout)
        return;
    m_waiting.clear();
    // run() has already recorded a handled modal in m_seen, so only one without an action is added
    // there.
    if (modal == m_handled) {
        m_failures.append(
            QStringLiteral("%1 still open after its action").arg(describeForFailure(modal)));
        qWarning("ModalAnswerer: closing %s, still open after its action",
                 qPrintable(describeForFailure(modal)));
    } else {
        Seen record = describe(modal);
        record.expected = false;
        m_seen.append(record);
        qWarning("ModalAnswerer: rejecting unexpected modal %s",
                 qPrintable(describeForFailure(modal)));
    }
    dispatch(modal, {}); // no action: only dismiss it
}

void ModalAnswerer::dispatch(QWidget *modal, Action action)
{
    m_handled = modal;
    modal->installEventFilter(this);
    // Counted from here, not from run(), so that poll() and allAnswered() see the posted action as
    // unfinished.
    ++m_running;
    // Run outside this timer's slot: a timer does not fire again while its own slot runs,
    // and the action may open a nested modal that needs the next poll.
    QTimer::singleShot(0, this,
                       [this, target = QPointer<QWidget>(modal), action] { run(target, action); });
}

void ModalAnswerer::run(QPointer<QWidget> modal, Action action)
{
    // The modal can be destroyed between dispatch() and this call. Its action then returns to the
    // front, so the order of the queue holds for the next modal.
    if (!modal) {
        if (action)
            m_pending.push_front(std::move(action)); // it vanished before its turn
    } else if (!action) {
        dismiss(modal);
    } else {
        // Described before the action runs, because the action may close or delete the modal.
        m_seen.append(describe(modal));
        ++m_answered;
        action(modal);
    }
    // With a nested modal the count reaches 2 and falls back as each action returns.
    --m_running;
}

QWidget *ModalAnswerer::currentModal()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->isModal())
            return window;
    }
    return nullptr;
}

ModalAnswerer::Seen ModalAnswerer::describe(QWidget *modal)
{
    Seen seen;
    seen.className = QLatin1String(modal->metaObject()->className());
    seen.title = modal->windowTitle();
    if (const auto *box = qobject_cast<const QMessageBox *>(modal)) {
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        seen.icon = box->icon();
    }
    return seen;
}

void ModalAnswerer::dismiss(QWidget *modal)
{
    // close() lets a message box answer with its escape button, as the user would.
    modal->close();
    // A dialog can refuse to close, as a message box without an escape button does; reject() then
    // ends it.
    if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
        dialog->reject();
}
