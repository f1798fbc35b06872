/*
 * Tests two hooks that run an action once: one just before an object handles its first event of a
 * given type, the other after a window's first paint, when the event loop runs again. Events are
 * sent synchronously, so the tests control exactly what has happened before each check. In both
 * cases the action is dropped when the object is destroyed first.
 */
#include "FirstEvent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace quillery;

namespace {

constexpr auto Watched = QEvent::User;
constexpr auto Other = static_cast<QEvent::Type>(QEvent::User + 1);

// Logs each event of ours that it handles.
class Receiver final : public QObject {
public:
    explicit Receiver(QStringList& log)
        : m_log(log)
    {
    }

    // An entry marks the moment the object itself handles the event, so whatever stands ahead of
    // it in the log ran earlier.
    bool event(QEvent* event) override
    {
        if (event->type() == Watched || event->type() == Other)
            m_log.append(event->type() == Watched ? QStringLiteral("watched")
                                                  : QStringLiteral("other"));
        return QObject::event(event);
    }

private:
    // A reference, so the log must outlive the receiver; the test declares it first.
    QStringList& m_log;
};

void send(QObject& receiver, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(&receiver, &event);
}

} // namespace

TEST(FirstEvent, RunsOnceJustBeforeTheFirstEventOfItsTypeIsHandledAndThenGoes)
{
    QStringList log;
    Receiver receiver(log);
    onFirstEvent(receiver, Watched, [&] { log.append(QStringLiteral("action")); });
    send(receiver, Other);
    send(receiver, Watched);
    send(receiver, Watched);
    // The first event, of the other type, neither triggers the action nor uses it up.
    EXPECT_EQ(log, QStringList({"other", "action", "watched", "watched"}));
    // Deferred deletions otherwise wait for an event loop, and this test runs none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(receiver.children().isEmpty()) << "the watcher stays behind";
}

TEST(FirstEvent, NothingRunsForAnObjectThatGoesFirst)
{
    bool ran = false;
    {
        QObject object;
        onFirstEvent(object, Watched, [&] { ran = true; });
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ran);
}

TEST(FirstDrawingDone, RunsOnceTheEventLoopComesBackAfterTheFirstPaintAndOnlyThen)
{
    QObject window;
    int runs = 0;
    onFirstDrawingDone(window, [&] { ++runs; });
    // Turning the event loop alone must not count as a drawing.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "ran before any paint";
    send(window, QEvent::Paint);
    EXPECT_EQ(runs, 0) << "ran while the window was being painted";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    send(window, QEvent::Paint);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "ran again on a later paint";
}

TEST(FirstDrawingDone, NothingRunsForAWindowThatGoesBeforeTheEventLoopComesBack)
{
    bool ran = false;
    {
        QObject window;
        onFirstDrawingDone(window, [&] { ran = true; });
        // The paint has happened but the loop has not come back, so the window is destroyed with
        // the action still pending.
        send(window, QEvent::Paint);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
