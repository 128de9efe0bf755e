// Change notification: order, the switch, attach rules, listeners that go away, copies, and
// batches that hold redraws back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../foundation/DebugOutputOn.h"
#include "model/MSubject.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

using Log = std::vector<std::string>;

// Writes one log line per call, so a test can compare order and content as a whole. The log is
// held by reference and has to outlive the frame; the tests therefore declare it first.
class RecordingFrame : public TMViewFrame {
public:
    RecordingFrame(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void ViewUpdate() override
    {
        // Flags a redraw that arrives outside the updating state, which DeliverUpdate sets around
        // ViewUpdate.
        log_.push_back(name_ + (IsUpdating() ? "" : "(not updating)"));
        // Runs after the log line, so a hook that throws or detaches the frame still leaves its
        // entry.
        if (onUpdate)
            onUpdate();
    }
    void ViewUpdate(TMObserverEvent e) override
    {
        log_.push_back(name_ + ":" + std::to_string(e.Number1) + "," + std::to_string(e.Number2) +
                       "," + e.Text1 + "," + e.Text2 + "," + std::to_string(e.Number3) + "," +
                       std::to_string(e.Number4));
    }
    std::function<void()> onUpdate;

private:
    Log& log_;
    std::string name_;
};

// A frame that keeps the base's handling of events.
class PlainFrame : public TMViewFrame {
public:
    // This overrides the plain overload alone; an event reaches the frame through its base type
    // and ends in the base's own handling.
    void ViewUpdate() override { ++updates; }
    int updates = 0;
};

// For an event it keeps Text1 alone, so the expected observer entries are shorter than those of
// the frames.
class RecordingObserver : public TMObserver {
public:
    RecordingObserver(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Update() override { log_.push_back(name_); }
    void Update(TMObserverEvent e) override { log_.push_back(name_ + ":" + e.Text1); }

private:
    Log& log_;
    std::string name_;
};

// The debug lines fn writes.
std::string CaptureDebug(const std::function<void()>& fn)
{
    // Debug output is switched on for the length of the call, and gtest collects stderr meanwhile.
    // The function passed in must not throw, as the capture would then stay open, and calls must
    // not nest, as gtest allows one stderr capture at a time.
    const wyx::test::TDebugOutputOn debug;
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Subject, NotifiesFramesThenObserversThenTheParentChain)
{
    Log log;
    TMSubject network("TYPE1net"), modem("TYPE0modem"), property("TYPE6prop");
    modem.SetParent(&network);
    property.SetParent(&modem);
    RecordingFrame netView(log, "net-view"), modemView(log, "modem-view"),
        propA(log, "prop-frame-a"), propB(log, "prop-frame-b");
    RecordingObserver obs1(log, "prop-obs-1"), obs2(log, "prop-obs-2"), modemObs(log, "modem-obs");
    network.Attach(&netView);
    modem.Attach(&modemObs);
    modem.Attach(&modemView);
    // Observers attached before frames still come after every frame.
    property.Attach(&obs1);
    property.Attach(&propA);
    property.Attach(&obs2);
    property.Attach(&propB);

    property.Notify();
    // Each subject serves its frames, then its observers, both in order of attaching, before the
    // climb goes on to the parent: property, modem, network.
    EXPECT_EQ(log, (Log{"prop-frame-a", "prop-frame-b", "prop-obs-1", "prop-obs-2", "modem-view",
                        "modem-obs", "net-view"}));

    log.clear();
    // A negative number and the largest 32-bit int show that the event's numbers arrive unchanged.
    TMObserverEvent event{1, -2, "a", "b", 3, 2147483647};
    property.Notify(event);
    EXPECT_EQ(log, (Log{"prop-frame-a:1,-2,a,b,3,2147483647", "prop-frame-b:1,-2,a,b,3,2147483647",
                        "prop-obs-1:a", "prop-obs-2:a", "modem-view:1,-2,a,b,3,2147483647",
                        "modem-obs:a", "net-view:1,-2,a,b,3,2147483647"}));

    // The base frame ignores events but redraws on a plain notification.
    PlainFrame plain;
    network.Attach(&plain);
    network.Notify(event);
    EXPECT_EQ(plain.updates, 0);
    network.Notify();
    EXPECT_EQ(plain.updates, 1);
}

TEST(Subject, SwitchSilencesTheSubjectAndItsClimb)
{
    Log log;
    TMSubject network, modem, property;
    modem.SetParent(&network);
    property.SetParent(&modem);
    RecordingFrame netView(log, "net"), modemView(log, "modem"), propView(log, "prop");
    network.Attach(&netView);
    modem.Attach(&modemView);
    property.Attach(&propView);

    struct Case {
        bool net, modem, prop;
        Log heard;
    };
    // A row lists who hears a notification that starts at the property. A silent subject drops the
    // call and does not pass it on, so with only the modem off the network hears nothing although
    // its own switch is on.
    const Case cases[] = {
        {true, true, false, {}},                         // off: not even the parent hears
        {true, false, true, {"prop"}},                   // the climb stops at a silent parent
        {false, true, true, {"prop", "modem"}},
        {true, true, true, {"prop", "modem", "net"}},
    };
    for (const Case& c : cases) {
        network.SetNotifyEnabled(c.net);
        modem.SetNotifyEnabled(c.modem);
        property.SetNotifyEnabled(c.prop);
        log.clear();
        property.Notify();
        EXPECT_EQ(log, c.heard) << c.net << c.modem << c.prop;
        log.clear();
        property.Notify(TMObserverEvent{});
        // An event logs longer entries than a plain call, so only their number is compared.
        EXPECT_EQ(log.size(), c.heard.size());
    }

    // Bulk work: switch off, change, switch on; nothing is heard until the next Notify.
    log.clear();
    network.SetNotifyEnabled(false);
    // A notification made while off is lost, not kept for later.
    network.Notify();
    network.SetNotifyEnabled(true);
    EXPECT_TRUE(log.empty());
    network.Notify();
    EXPECT_EQ(log, Log{"net"});
}

TEST(Subject, AttachRulesAndTheirDebugLines)
{
    Log log;
    TMSubject subject;
    RecordingFrame frame(log, "f");
    RecordingObserver observer(log, "o");
    subject.Attach(&frame);
    subject.Attach(&observer);

    // A second attach is reported and ignored: the lists stay at one and each listener is heard
    // once.
    std::string out = CaptureDebug([&] {
        subject.Attach(&frame);
        subject.Attach(&observer);
    });
    EXPECT_NE(out.find("TMSubject::Attach(TMObserverFrame*) : Observer already in list!\n"),
              std::string::npos);
    EXPECT_NE(out.find("TMSubject::Attach(TMObserver*) : Observer already in list!\n"),
              std::string::npos);
    EXPECT_EQ(subject.GetFrames().size(), 1u);
    EXPECT_EQ(subject.GetObservers().size(), 1u);
    subject.Notify();
    EXPECT_EQ(log, (Log{"f", "o"}));

    RecordingFrame stranger(log, "s");
    RecordingObserver strangerObserver(log, "so");
    // Detaching a stranger differs by kind: a frame gives a debug line, an observer gives none.
    out = CaptureDebug([&] { subject.Detach(&stranger); });
    EXPECT_NE(out.find("TMSubject::Detach(TMObserverFrame*) : Observer not found in list \n"),
              std::string::npos);
    out = CaptureDebug([&] { subject.Detach(&strangerObserver); });
    EXPECT_EQ(out, "");

    // Null pointers raise their own texts and change nothing.
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // The casts pick the overload; a bare nullptr would fit both pointer types and not compile.
    const Case cases[] = {
        {[&] { subject.Attach(static_cast<TMViewFrame*>(nullptr)); },
         "NULL pointer given to TMSubject Attach(TMObserverFrame*)"},
        {[&] { subject.Detach(static_cast<TMViewFrame*>(nullptr)); },
         "NULL pointer given to TMSubject Detach(TMObserverFrame*)"},
        {[&] { subject.Attach(static_cast<TMObserver*>(nullptr)); },
         "NULL pointer given to TMSubject Attach(TMObserver*)"},
        {[&] { subject.Detach(static_cast<TMObserver*>(nullptr)); },
         "NULL pointer given to TMSubject Detach(TMObserver*)"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.Message(), c.message);
        }
        EXPECT_EQ(subject.GetFrames().size(), 1u);
        EXPECT_EQ(subject.GetObservers().size(), 1u);
    }

    // Detach and attach again moves the frame to the end.
    RecordingFrame second(log, "g");
    subject.Attach(&second);
    subject.Detach(&frame);
    subject.Attach(&frame);
    log.clear();
    subject.Notify();
    EXPECT_EQ(log, (Log{"g", "f", "o"}));
}

TEST(Subject, FrameDestroyedWhileAttachedDetachesItself)
{
    Log log;
    TMSubject network, modem;
    RecordingFrame keeper(log, "keeper");
    auto doomed = std::make_unique<RecordingFrame>(log, "doomed");
    auto doomedObserver = std::make_unique<RecordingObserver>(log, "doomed-obs");
    // Attached to two subjects, because a destroyed frame has to leave the list of each one.
    network.Attach(doomed.get());
    modem.Attach(doomed.get());
    modem.Attach(&keeper);
    modem.Attach(doomedObserver.get());
    EXPECT_EQ(doomed->AttachedSubjects(), (std::vector<TMSubject*>{&network, &modem}));

    doomed.reset();
    doomedObserver.reset();
    EXPECT_TRUE(network.GetFrames().empty());
    EXPECT_EQ(modem.GetFrames(), std::vector<TMViewFrame*>{&keeper});
    EXPECT_TRUE(modem.GetObservers().empty());
    modem.Notify();
    network.Notify();
    EXPECT_EQ(log, Log{"keeper"});

    // A subject that goes away is forgotten by its frames; they can still be destroyed safely.
    auto gone = std::make_unique<TMSubject>();
    // The frame keeps a list of its subjects and the subject a list of its frames, so whichever
    // goes first has to be taken out of the other's list.
    gone->Attach(&keeper);
    EXPECT_EQ(keeper.AttachedSubjects().size(), 2u);
    gone.reset();
    EXPECT_EQ(keeper.AttachedSubjects(), std::vector<TMSubject*>{&modem});
}

TEST(Subject, FramesMayAttachAndDetachDuringAnUpdate)
{
    Log log;
    TMSubject subject;
    RecordingFrame first(log, "first"), third(log, "third"), late(log, "late");
    auto second = std::make_unique<RecordingFrame>(log, "second");
    subject.Attach(&first);
    subject.Attach(second.get());
    subject.Attach(&third);
    // The first frame detaches itself, destroys the second and attaches a newcomer.
    first.onUpdate = [&] {
        subject.Detach(&first);
        second.reset();
        subject.Attach(&late);
    };
    subject.Notify();
    // The round covers the frames attached when it began, less those gone by their turn: second is
    // skipped, third is still reached although the list has changed, and late has to wait for the
    // next call.
    EXPECT_EQ(log, (Log{"first", "third"}));
    log.clear();
    subject.Notify();
    EXPECT_EQ(log, (Log{"third", "late"}));
}

TEST(Subject, UpdatingStateAndExceptionsFromAView)
{
    Log log;
    TMSubject subject;
    RecordingFrame thrower(log, "thrower"), after(log, "after");
    RecordingObserver observer(log, "obs");
    subject.Attach(&thrower);
    subject.Attach(&after);
    subject.Attach(&observer);
    thrower.onUpdate = [] { throw Exception("redraw failed"); };
    // The exception passes through Notify, so neither the next frame nor the observer is reached.
    EXPECT_THROW(subject.Notify(), Exception);
    EXPECT_EQ(log, Log{"thrower"});
    // The updating state is left even on an exception; otherwise later direct redraws would look
    // like updates.
    EXPECT_FALSE(thrower.IsUpdating());

    // A view that redraws itself directly is not inside an update.
    log.clear();
    after.ViewUpdate();
    after.DeliverUpdate();
    EXPECT_EQ(log, (Log{"after(not updating)", "after"}));
}

TEST(Subject, CopiesStartWithoutTheSourcesListeners)
{
    Log log;
    TMSubject network("TYPE1n");
    TMSubject source("TYPE0source");
    source.SetParent(&network);
    // The switch is part of what a copy takes over, so the clone starts silent and has to be
    // switched on before an empty log says anything about its listeners.
    source.SetNotifyEnabled(false);
    RecordingFrame sourceView(log, "source-view");
    RecordingObserver sourceObserver(log, "source-obs");
    source.Attach(&sourceView);
    source.Attach(&sourceObserver);

    TMSubject clone(source);
    EXPECT_EQ(clone.ObjectId, "TYPE0source");
    EXPECT_EQ(clone.GetParent(), &network);
    EXPECT_FALSE(clone.IsNotifyEnabled());
    EXPECT_TRUE(clone.GetFrames().empty());
    EXPECT_TRUE(clone.GetObservers().empty());
    clone.SetNotifyEnabled(true);
    clone.Notify();
    EXPECT_TRUE(log.empty());

    // Assignment takes the source's identity and keeps the target's own views.
    TMSubject target("TYPE0target");
    RecordingFrame targetView(log, "target-view");
    target.Attach(&targetView);
    target = source;
    // Assigning to itself must not cost the target its views either.
    target = target;
    EXPECT_EQ(target.ObjectId, "TYPE0source");
    EXPECT_EQ(target.GetFrames(), std::vector<TMViewFrame*>{&targetView});
    // Switched on so that the log below tests the views, whatever the switch was after the
    // assignment.
    target.SetNotifyEnabled(true);
    target.Notify();
    EXPECT_EQ(log, Log{"target-view"});

    // The clone's end leaves the source's frames attached to the source.
    { TMSubject temporary(source); }
    EXPECT_EQ(sourceView.AttachedSubjects(), std::vector<TMSubject*>{&source});
}

TEST(Subject, HeldRedrawsComeOnceEachWhenTheOutermostHoldEnds)
{
    Log log;
    TMSubject north, south;
    RecordingFrame tree(log, "tree"), page(log, "page");
    RecordingObserver observer(log, "obs");
    north.Attach(&tree);
    south.Attach(&page);
    south.Attach(&tree);
    north.Attach(&observer);
    // The tree frame is reached through north, through south and from the inner hold, yet is
    // redrawn once at the end; the end of the inner hold redraws nothing.
    HoldRedrawsDuring([&] {
        north.Notify();
        south.Notify();
        HoldRedrawsDuring([&] { north.Notify(); });
        // Observers and notifications with an event are not held.
        south.Notify(TMObserverEvent{1, 2, "a", "b", 3, 4});
        // Checked inside the hold: north notified twice gives two observer entries, and no plain
        // redraw has come yet.
        EXPECT_EQ(log, (Log{"obs", "obs", "page:1,2,a,b,3,4", "tree:1,2,a,b,3,4"}));
        log.clear();
    });
    // In the order first reached, inside the updating state; afterwards at once again.
    north.Notify();
    // The first two entries are the held redraws; the last two come from the notification just
    // made.
    EXPECT_EQ(log, (Log{"tree", "page", "tree", "obs"}));
}

TEST(Subject, HeldRedrawsSkipFramesThatWentAwayAndFailuresReachTheCaller)
{
    Log log;
    TMSubject subject;
    RecordingFrame first(log, "first"), last(log, "last");
    auto gone = std::make_unique<RecordingFrame>(log, "gone");
    auto destroyedByFirst = std::make_unique<RecordingFrame>(log, "destroyed by first");
    for (TMViewFrame* frame : std::vector<TMViewFrame*>{&first, gone.get(), destroyedByFirst.get(), &last})
        subject.Attach(frame);
    // A waiting frame can vanish in two ways: one is destroyed while the hold still lasts, the
    // other during the redraws, by the frame drawn ahead of it. Both are dropped from the waiting
    // redraws.
    first.onUpdate = [&] { destroyedByFirst.reset(); };
    HoldRedrawsDuring([&] {
        subject.Notify();
        gone.reset();
    });
    EXPECT_EQ(log, (Log{"first", "last"}));

    // A failing redraw ends the hold and reaches the caller.
    log.clear();
    first.onUpdate = [] { throw Exception("redraw failed"); };
    EXPECT_THROW(HoldRedrawsDuring([&] { subject.Notify(); }), Exception);
    // The failure stops the remaining redraws, so the last frame is missing.
    EXPECT_EQ(log, Log{"first"});
    // Work that fails still has its frames redrawn and its failure reaches the caller; a redraw
    // that fails then is logged.
    const auto failingWork = [&] {
        subject.Notify();
        throw std::runtime_error("work failed");
    };
    log.clear();
    // EXPECT_THROW sits inside the captured function, as an exception leaving CaptureDebug would
    // skip the end of the capture.
    const std::string debug =
        CaptureDebug([&] { EXPECT_THROW(HoldRedrawsDuring(failingWork), std::runtime_error); });
    // Only one failure can reach the caller, and it is that of the work; the redraw's shows up in
    // the debug lines instead.
    EXPECT_NE(debug.find("redraw failed"), std::string::npos) << debug;
    EXPECT_EQ(log, Log{"first"});
    log.clear();
    // An empty hook is skipped by ViewUpdate, so both frames can be redrawn although the work
    // fails.
    first.onUpdate = nullptr;
    EXPECT_THROW(HoldRedrawsDuring(failingWork), std::runtime_error);
    EXPECT_EQ(log, (Log{"first", "last"}));
    // No hold is left: a notification redraws at once.
    log.clear();
    subject.Notify();
    EXPECT_EQ(log, (Log{"first", "last"}));
}
